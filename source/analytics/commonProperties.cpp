/*
 * Builds the shared CommonProperties map once, through a throwaway Q7ReporterGA. Building it this
 * way turns each value into the same text form that events use.
 */
#include "commonProperties.h"

#include <fmt/format.h>

#include "analytics/Q7ReporterGA.h"
#include "common/q7PlugInIdentity.h"
#include "logging/q7LogFormatters.h"
#include "rhinoSdk.h"
#include "sync/rendererQueries.h"

std::unordered_map<std::string, std::string> CommonProperties;

void fillCommonProperties(Q7ReporterGA& reporter)
{
    // The value is "rhino_" followed by the host's version quartet.
    reporter.addProperty("dcc_version", fmt::format("{}_{}", "rhino", RhinoVersion::VersionQuartetString()));
    reporter.addProperty("platform_type", "tidelink");
    // fmt writes the bool as "true".
    reporter.addProperty("if_live", fmt::format("{}", true));
    reporter.addProperty("cid", getCid());
    reporter.addProperty("env", "GLOBAL");
    reporter.addProperty("sync_version", kPlugInVersion);
}

void initCommonProperties()
{
    Q7ReporterGA reporter("");
    // The reporter has an empty name and must not send anything when it is destroyed. Only its
    // properties are wanted.
    reporter.autoReport = false;
    fillCommonProperties(reporter);
    CommonProperties = reporter.getProperties();
}
