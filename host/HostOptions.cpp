/*
 * Turns the command line into HostOptions in one left-to-right pass and holds the usage text shown
 * for it. The first bad or unknown argument throws a runtime_error whose message is meant for the
 * user.
 */
#include "HostOptions.h"

#include <stdexcept>

const char* hostUsage()
{
    return "usage: rhinohost [--plugin PATH]... [--run \"Cmd1; Cmd2\"] [--script FILE]\n"
           "                 [--doc FILE] [--lang ID] [--answers FILE] [--record FILE]\n"
           "  --plugin PATH   load this plug-in (repeatable; default: Q7Conv.rhp beside rhinohost)\n"
           "  --run TEXT      run these commands, then unload and exit\n"
           "  --script FILE   run the commands of this file, then unload and exit\n"
           "  --doc FILE      open this scene file as the document before running commands\n"
           "  --lang ID       system default language id (1033 English, 2052 Chinese (PRC))\n"
           "  --answers FILE  answers to modal questions, one JSON object a line\n"
           "  --record FILE   write every modal question asked, one JSON object a line\n"
           "Without --run or --script, commands are read from standard input at a \"Command:\" prompt.\n";
}

HostOptions parseHostOptions(int argc, char** argv, const std::filesystem::path& defaultPlugIn)
{
    HostOptions options;
    // Takes the argument after the option and moves i past it, so the loop never reads that value
    // as an option.
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc)
            throw std::runtime_error(std::string("missing value after ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --plugin may repeat and collects every path; each of the other options keeps the last
        // value given.
        if (arg == "--plugin")
            options.plugIns.emplace_back(value(i));
        else if (arg == "--run")
            options.run = value(i);
        else if (arg == "--script")
            options.script = value(i);
        else if (arg == "--doc")
            options.document = value(i);
        else if (arg == "--answers")
            options.answers = value(i);
        else if (arg == "--record")
            options.record = value(i);
        else if (arg == "--lang") {
            const std::string text = value(i);
            size_t used = 0;
            int id = 0;
            try {
                // Base 0 accepts decimal, 0x hex or leading-0 octal: "0x409" gives 1033 with all
                // five characters used, while "1033a" stops after four and is refused. A throw
                // from stoi also ends in a refusal.
                id = std::stoi(text, &used, 0);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != text.size() || id <= 0 || id > 0xFFFF)
                throw std::runtime_error("--lang takes a language id such as 1033 or 2052, not \"" + text + "\"");
            options.langId = id;
        } else if (arg == "--help" || arg == "-h")
            options.help = true;
        else
            throw std::runtime_error("unknown option " + arg);
    }
    // A --plugin given on the command line replaces the default rather than joining it.
    if (options.plugIns.empty())
        options.plugIns.push_back(defaultPlugIn);
    return options;
}
