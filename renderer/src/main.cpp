// v7ireduz: the stand-in V7 Ireduz renderer (docs/renderer.md).
#include "ClientCommands.h"
#include "ProjectMetadataStore.h"
#include "RendererOptions.h"
#include "SceneStore.h"
#include "Server.h"
#include "common/fmtExternTemplates.h"
#include "q7wire/Printable.h"
#include "q7wire/UserSecret.h"

#include <csignal>
#include <iostream>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace {

// The text of a log line, with what came from peers (roles, documents, reasons) made printable:
// no text may end its line early or forge one of its own.
class PrintableText final : public spdlog::custom_flag_formatter {
public:
    // Runs for the '%*' flag, which stands for the message text. The payload goes through
    // q7wire::printable before it reaches the log line, so peer text cannot break or fake lines.
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        const std::string text = q7wire::printable({msg.payload.data(), msg.payload.size()});
        dest.append(text.data(), text.data() + text.size());
    }
    // spdlog copies a pattern formatter together with its custom flags. Each copy needs its own
    // PrintableText.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<PrintableText>(); }
};

} // namespace

int main(int argc, char** argv)
{
    using v7ireduz::RendererOptions;
    RendererOptions options;
    try {
        // The program name is skipped, so only the user's arguments are parsed.
        options = RendererOptions::parse({argv + 1, argv + argc});
    } catch (const std::invalid_argument& e) {
        std::cerr << "v7ireduz: " << e.what() << '\n' << RendererOptions::usage();
        // Exit code 2 marks bad arguments. The usage text follows the error.
        return 2;
    }
    if (options.mode == RendererOptions::Mode::Help) {
        std::cout << RendererOptions::usage();
        return 0;
    }
    // Any mode other than Help or Serve is a one-shot client command. Its result becomes the exit
    // code, and no logger or signal setup happens.
    if (options.mode != RendererOptions::Mode::Serve)
        return v7ireduz::runClientCommand(options);

    // With SIGPIPE ignored, writing to a peer that has hung up fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    auto logger = spdlog::stderr_logger_mt("v7ireduz");
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<PrintableText>('*').set_pattern("[%Y-%m-%d %H:%M:%S.%e] [v7ireduz] [%l] %*");
    logger->set_formatter(std::move(formatter));
    // Flushing at trace level flushes every message as soon as it is logged.
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(logger);

    // The ready time is measured from now, before the secret is loaded.
    options.state.readyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.startupMs);
    std::string secret;
    try {
        secret = q7wire::loadUserSecret(options.secretFile);
    } catch (const q7wire::SecretError& e) {
        spdlog::error("{}; not serving without it", e.what());
        return 1;
    }
    // The store keeps options.state. Both live in this scope until run returns.
    v7ireduz::SceneStore store(options.state, v7ireduz::ProjectMetadataStore(options.dataDir));
    return v7ireduz::Server(options, store, std::move(secret)).run();
}
