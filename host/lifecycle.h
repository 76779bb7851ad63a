// The work done on the host's application messages.
#pragma once

// Message 1: locale, banner, and the commands of the group kProductName.
void initModule();
// Message 2: removes the command group.
void unloadModule();
// Message 3: the AutoLISP functions of the drawing just loaded.
void defineLispFunctions();

// Numbers carry a decimal point: "English" where the C library has it, else LC_NUMERIC "C"
// alone, so that the other categories (the host's UTF-8 input) stay as they were.
void setModuleLocale();
