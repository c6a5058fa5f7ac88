#include "CheckoutRegistrations.h"

#include "frontdesk/shell/DeskRegistry.h"

namespace korvane {

void registerCheckoutWindows(DeskRegistry& registry)
{
    (void)registry;
}

} // namespace korvane
