/*
 * Gives the message-box title and prints text to the command line after the plug-in prefix.
 */
#include "q7CommandLine.h"

#include "rhinoSdk.h"

const wchar_t* messageBoxTitle() { return L"Q7 Tidelink"; }

void printToCommandLine(const char* text)
{
    RhinoApp().Print("Q7 Tidelink: ");
    RhinoApp().Print(text);
}
