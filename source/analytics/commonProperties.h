// The properties every Ravelin event carries, describing this installation. Filled once at load;
// user-interface thread.
#pragma once

#include <string>
#include <unordered_map>

class Q7ReporterGA;

extern std::unordered_map<std::string, std::string> CommonProperties;

// dcc_version, platform_type, if_live, cid, env, sync_version.
void fillCommonProperties(Q7ReporterGA& reporter);
void initCommonProperties();
