/*
 * Runs the dialog modally, blocking the caller until it closes.
 */
#include "DialogRunner.h"

#include <QDialog>

namespace korvane {

int DialogRunner::exec(QDialog& dialog)
{
    return dialog.exec();
}

} // namespace korvane
