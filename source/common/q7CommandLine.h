// The plug-in's one way to Rhino's command line, and the title of its message boxes.
#pragma once

// L"Q7 Tidelink".
const wchar_t* messageBoxTitle();

// Prints "Q7 Tidelink: " and then the text. The text is used as a print format: a fixed literal
// without "%" that brings its own line end.
void printToCommandLine(const char* text);
