/*
 * Builds RendererOptions in three layers, each overwriting the one before: built-in defaults, then
 * environment variables, then the command line. The server options form one table of name, flag
 * and store function. Applying the environment, matching arguments and storing values all go
 * through that same table, while the modes and --set are handled inline in parse. Every bad input
 * ends as std::invalid_argument naming the option or variable.
 */
#include "RendererOptions.h"

#include "q7wire/UserSecret.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fmt/format.h>
#include <stdexcept>

namespace v7ireduz {

namespace {

// The whole text must parse as a base-10 T. Trailing characters, a sign (from_chars takes '+'
// never and '-' only for signed T), overflow of T, and negative values all throw; for example
// "70000" for a uint16_t port gives result_out_of_range.
template <typename T>
T number(const std::string& text, const std::string& option)
{
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        throw std::invalid_argument(fmt::format("{} wants a whole number, not \"{}\"", option, text));
    return value;
}

// An empty text reads as false, so "--set rendering=" turns the flag off.
bool boolean(const std::string& text, const std::string& option)
{
    if (text == "1" || text == "true" || text == "yes" || text == "on")
        return true;
    if (text == "0" || text == "false" || text == "no" || text == "off" || text.empty())
        return false;
    throw std::invalid_argument(fmt::format("{} wants 1 or 0, not \"{}\"", option, text));
}

// Drops the leading "--", upper-cases the rest and turns hyphens into underscores, so
// "--max-batch-bytes" becomes V7IREDUZ_MAX_BATCH_BYTES.
std::string environmentName(const std::string& option)
{
    std::string name = "V7IREDUZ_";
    for (char c : option.substr(2))
        name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Tries XDG_DATA_HOME, then HOME/.local/share, then a folder in the working directory; an empty
// variable counts as unset.
std::filesystem::path defaultDataDir()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "v7ireduz";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "v7ireduz";
    return std::filesystem::current_path() / "v7ireduz-data";
}

// A value for "--set": numbers stay numbers, 1/0 and true/false are flags, anything else text.
nlohmann::json setValue(const std::string& key, const std::string& text)
{
    // Only version stays text and busyMs a number. Every other key, known or not, must read as a
    // flag here, so an unknown key given 1 gets past this point.
    if (key == "version")
        return text;
    if (key == "busyMs")
        return number<int64_t>(text, "--set busyMs");
    return boolean(text, "--set " + key);
}

// A flag option takes no value on the command line and is stored as "1". From the environment it
// takes the variable's text, like every other option.
struct ServerOption {
    const char* name;
    bool flag;
    void (*store)(RendererOptions&, const std::string& value, const std::string& option);
};

// Environment variables are applied in this order. --frame-timeout-ms and --max-connections are
// raised to at least 1, so a 0 becomes 1.
const ServerOption kServerOptions[] = {
    {"--port", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.port = number<uint16_t>(v, n); }},
    {"--ready-fd", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.readyFd = number<int>(v, n); }},
    {"--data-dir", false, [](RendererOptions& o, const std::string& v, const std::string&) { o.dataDir = v; }},
    {"--secret-file", false, [](RendererOptions& o, const std::string& v, const std::string&) { o.secretFile = v; }},
    {"--version", false, [](RendererOptions& o, const std::string& v, const std::string&) { o.state.version = v; }},
    {"--rendering", true, [](RendererOptions& o, const std::string& v, const std::string& n) { o.state.rendering = boolean(v, n); }},
    {"--updating", true, [](RendererOptions& o, const std::string& v, const std::string& n) { o.state.updating = boolean(v, n); }},
    {"--refuse-links", true, [](RendererOptions& o, const std::string& v, const std::string& n) { o.state.refuseLinks = boolean(v, n); }},
    {"--unlink", true, [](RendererOptions& o, const std::string& v, const std::string& n) { o.state.unlink = boolean(v, n); }},
    {"--busy-ms", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.state.busyMs = number<int64_t>(v, n); }},
    {"--startup-ms", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.startupMs = number<int64_t>(v, n); }},
    {"--idle-exit-s", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.idleExitS = number<int64_t>(v, n); }},
    {"--max-batch-bytes", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.maxBatchBytes = number<uint64_t>(v, n); }},
    {"--frame-timeout-ms", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.frameTimeoutMs = std::max<int64_t>(1, number<int64_t>(v, n)); }},
    {"--max-connections", false, [](RendererOptions& o, const std::string& v, const std::string& n) { o.maxConnections = std::max<int64_t>(1, number<int64_t>(v, n)); }},
};

// Exact name match only. nullptr means the argument is none of these, and parse then reports it as
// unknown.
const ServerOption* findOption(const std::string& name)
{
    for (const ServerOption& option : kServerOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

RendererOptions RendererOptions::parse(const std::vector<std::string>& args)
{
    RendererOptions options;
    options.dataDir = defaultDataDir();
    options.secretFile = q7wire::userSecretFile();
    // This is read before the table, so V7IREDUZ_PORT overrides Q7_RENDER_PORT when both are set.
    if (const char* port = std::getenv("Q7_RENDER_PORT"); port && *port)
        options.port = number<uint16_t>(port, "Q7_RENDER_PORT");
    for (const ServerOption& option : kServerOptions) {
        // The variable's name is passed as the option name, so an error names the variable the bad
        // value came from.
        if (const char* value = std::getenv(environmentName(option.name).c_str()); value && *value)
            option.store(options, value, environmentName(option.name));
    }
    // Set to an object so that values is {} rather than null when no --set is given.
    options.values = nlohmann::json::object();

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // next consumes the following argument by advancing i, so the loop skips it; it throws
        // when the option is the last argument.
        const auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(fmt::format("{} needs a value", arg));
            return args[++i];
        };
        // Modes overwrite one another, so the last mode option on the line decides.
        if (arg == "--help" || arg == "-h") {
            options.mode = Mode::Help;
        } else if (arg == "--dump") {
            options.mode = Mode::Dump;
            // A following argument that does not start with "--" is the package file. "--dump
            // a.q7a --brief" gives DumpPackage, while "--dump --port 9" stays Dump.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                options.mode = Mode::DumpPackage;
                options.file = args[++i];
            }
        } else if (arg == "--brief") {
            options.brief = true;
        } else if (arg == "--open") {
            options.mode = Mode::Open;
            options.file = next();
        } else if (arg == "--shutdown") {
            options.mode = Mode::Shutdown;
        } else if (arg == "--set") {
            options.mode = Mode::Set;
            const std::string& pair = next();
            // Only the first '=' splits, so "version=a=b" sets version to "a=b". An empty key
            // ("=x") is refused, but an empty value is kept.
            const auto eq = pair.find('=');
            if (eq == std::string::npos || eq == 0)
                throw std::invalid_argument(fmt::format("--set wants KEY=VALUE, not \"{}\"", pair));
            const std::string key = pair.substr(0, eq);
            options.values[key] = setValue(key, pair.substr(eq + 1));
        } else if (const ServerOption* option = findOption(arg)) {
            if (option->flag)
                option->store(options, "1", arg);
            else
                option->store(options, next(), arg);
        } else {
            throw std::invalid_argument(fmt::format("unknown option \"{}\"", arg));
        }
    }
    // Descriptors 0 to 2 are stdin, stdout and stderr. -1 means no ready fd, and no other negative
    // can arrive, because number refuses negatives.
    if (options.readyFd >= 0 && options.readyFd < 3)
        throw std::invalid_argument("--ready-fd must be 3 or more");
    return options;
}

// The option lists here are written by hand and are not generated from kServerOptions.
const char* RendererOptions::usage()
{
    return "usage: v7ireduz [server options]          serve on 127.0.0.1\n"
           "       v7ireduz --dump [--port N]          print the running renderer's scenes as JSON\n"
           "       v7ireduz --dump FILE.q7a [--brief]  print what a packaged scene holds (--brief: mesh\n"
           "                                           arrays as their lengths)\n"
           "       v7ireduz --open FILE.q7a [--port N] let the running renderer open a package\n"
           "       v7ireduz --set KEY=VALUE... [--port N]  change the running renderer's state\n"
           "       v7ireduz --shutdown [--port N]      end the running renderer\n"
           "server options: --port N --ready-fd N --data-dir DIR --secret-file FILE --version TEXT --rendering --updating\n"
           "                --refuse-links --unlink --busy-ms N --startup-ms N --idle-exit-s N\n"
           "                --max-batch-bytes N --frame-timeout-ms N --max-connections N\n"
           "                      (each also as V7IREDUZ_<NAME>; the port also as Q7_RENDER_PORT)\n"
           "state keys for --set: version rendering updating refuseLinks unlink stall busyMs\n";
}

} // namespace v7ireduz
