// What every database program does at start, before its login: Qt's own texts in Chinese,
// then the connect step, the domain data modules and the two settings rows every window
// reads. The back office adds its own steps around these (backoffice/app/Startup.h).
#pragma once

namespace korvane {

class AppContext;

// Loads Qt's own Chinese texts (standard buttons "确定", "是", "否", dialog captions) into
// the running application; false (and a log line) when the translation file is missing.
// Call once after the QApplication exists.
bool installQtTranslations();

// Connects (TPubDM::connect: the branch database, brought up to date), creates the data
// modules and opens Sys_System and the program's CY_Config row. False when the operator
// gave up connecting, or when the database could not be upgraded or read (the error has
// been shown); the program then ends.
bool startProgram(AppContext& ctx);

} // namespace korvane
