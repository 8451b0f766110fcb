#pragma once
// Small MSTS collections for tests of the searches and the store engine: each writer puts one
// item file, in the simulator's own form, under a root (the MSTS folder or the storage folder).
// Routes are given by their folder name (USA1), stock by its stock id (FOLDER\file.eng).

#include <string>
#include <vector>

namespace quenby::testing {

struct ActivityContents {
    std::string name = "Run";
    std::string playerService; // service name without ".srv"; empty for none
    std::string pathId; // PathID without ".pat"; empty for none
    std::vector<std::string> services; // AI services, names without ".srv"
    std::string traffic; // traffic definition name; empty for none
    std::vector<std::string> looseWagons; // WagonData values, "<file> <folder>"
};

void WriteRouteFile(const std::string& root, const std::string& route, const std::string& name);
void WriteActivityFile(const std::string& root, const std::string& route,
    const std::string& fileStem, const ActivityContents& contents);
// Train_Config and PathID are given without extensions; an empty one leaves the keyword out.
void WriteServiceFile(const std::string& root, const std::string& route,
    const std::string& fileStem, const std::string& consist, const std::string& pathId);
void WriteTrafficFile(const std::string& root, const std::string& route,
    const std::string& fileStem, const std::vector<std::string>& services);
// trPathName empty: the file's own stem.
void WritePathFile(const std::string& root, const std::string& route, const std::string& fileStem,
    bool driveable = true, const std::string& trPathName = "");
// EngineData and WagonData values, "<file> <folder>"; trainCfg empty: the file's own stem.
void WriteConsistFile(const std::string& root, const std::string& fileStem,
    const std::vector<std::string>& engines, const std::vector<std::string>& wagons,
    const std::string& trainCfg = "");
// stockId is <folder>\<file>.eng; wagonName empty: the file's stem.
void WriteEngineFile(const std::string& root, const std::string& stockId, bool cabView = true,
    const std::string& wagonName = "");
void WriteWagonFile(
    const std::string& root, const std::string& stockId, const std::string& wagonName = "");

} // namespace quenby::testing
