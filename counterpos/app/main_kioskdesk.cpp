// The kiosk counter (Kioskdesk).
#include "Program.h"
#include "counterpos/counters/CounterLogic.h"

int main(int argc, char** argv)
{
    // The shared runner's return value becomes the exit code of the process.
    return korvane::runCounterProgram(argc, argv, "korvane-kioskdesk", korvane::kioskCounter());
}
