// v7ireduz: the stand-in V7 Ireduz renderer (docs/renderer.md).
#include "ClientCommands.h"
#include "ProjectMetadataStore.h"
#include "RendererOptions.h"
#include "SceneStore.h"
#include "Server.h"
#include "common/fmtExternTemplates.h"
#include "q7wire/UserSecret.h"

#include <csignal>
#include <iostream>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

int main(int argc, char** argv)
{
    using v7ireduz::RendererOptions;
    RendererOptions options;
    try {
        options = RendererOptions::parse({argv + 1, argv + argc});
    } catch (const std::invalid_argument& e) {
        std::cerr << "v7ireduz: " << e.what() << '\n' << RendererOptions::usage();
        return 2;
    }
    if (options.mode == RendererOptions::Mode::Help) {
        std::cout << RendererOptions::usage();
        return 0;
    }
    if (options.mode != RendererOptions::Mode::Serve)
        return v7ireduz::runClientCommand(options);

    std::signal(SIGPIPE, SIG_IGN);
    auto logger = spdlog::stderr_logger_mt("v7ireduz");
    logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [v7ireduz] [%l] %v");
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(logger);

    options.state.readyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.startupMs);
    std::string secret;
    try {
        secret = q7wire::loadUserSecret(options.secretFile);
    } catch (const q7wire::SecretError& e) {
        spdlog::error("{}; not serving without it", e.what());
        return 1;
    }
    v7ireduz::SceneStore store(options.state, v7ireduz::ProjectMetadataStore(options.dataDir));
    return v7ireduz::Server(options, store, std::move(secret)).run();
}
