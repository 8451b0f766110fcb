#include "tests/support/msts_world.h"

#include "tests/support/msts_files.h"

namespace quenby::testing {

namespace {

    std::string Stem(const std::string& stockId)
    {
        std::string file = stockId.substr(stockId.rfind('\\') + 1);
        return file.substr(0, file.rfind('.'));
    }

} // namespace

void WriteRouteFile(const std::string& root, const std::string& route, const std::string& name)
{
    WriteMstsFile(root + "\\ROUTES\\" + route + "\\" + route + ".trk",
        "SIMISA@@@@@@@@@@JINX0r0t______",
        "Tr_RouteFile (\n\tRouteID ( " + route + " )\n\tName ( \"" + name
            + "\" )\n\tElectrified ( 0 )\n)\n");
}

void WriteActivityFile(const std::string& root, const std::string& route,
    const std::string& fileStem, const ActivityContents& contents)
{
    std::string body = "Tr_Activity (\n\tSerial ( 1 )\n\tTr_Activity_Header (\n\t\tRouteID ( "
        + route + " )\n\t\tName ( \"" + contents.name + "\" )\n";
    if (!contents.pathId.empty())
        body += "\t\tPathID ( " + contents.pathId + " )\n";
    body += "\t\tStartTime ( 12 0 0 )\n\t)\n\tTr_Activity_File (\n";
    if (!contents.playerService.empty())
        body += "\t\tPlayer_Service_Definition ( " + contents.playerService
            + "\n\t\t\tPlayer_Traffic_Definition ( 0 )\n\t\t)\n";
    if (!contents.traffic.empty() || !contents.services.empty()) {
        body += "\t\tTraffic_Definition ( " + (contents.traffic.empty() ? "T" : contents.traffic)
            + "\n";
        for (const std::string& service : contents.services)
            body += "\t\t\tService_Definition ( " + service + " 3600\n\t\t\t)\n";
        body += "\t\t)\n";
    }
    if (!contents.looseWagons.empty()) {
        body += "\t\tActivityObjects (\n\t\t\tActivityObject (\n\t\t\t\tTrain_Config (\n"
                "\t\t\t\t\tTrainCfg ( Loose\n";
        for (const std::string& wagon : contents.looseWagons)
            body += "\t\t\t\t\t\tWagon (\n\t\t\t\t\t\t\tWagonData ( " + wagon
                + " )\n\t\t\t\t\t\t)\n";
        body += "\t\t\t\t\t)\n\t\t\t\t)\n\t\t\t)\n\t\t)\n";
    }
    body += "\t)\n)\n";
    WriteMstsFile(root + "\\ROUTES\\" + route + "\\ACTIVITIES\\" + fileStem + ".act",
        "SIMISA@@@@@@@@@@JINX0a0t______", body);
}

void WriteServiceFile(const std::string& root, const std::string& route,
    const std::string& fileStem, const std::string& consist, const std::string& pathId)
{
    std::string body = "Service_Definition (\n\tSerial ( 1 )\n\tName ( \"" + fileStem + "\" )\n";
    if (!consist.empty())
        body += "\tTrain_Config ( \"" + consist + "\" )\n";
    if (!pathId.empty())
        body += "\tPathID ( \"" + pathId + "\" )\n";
    body += ")\n";
    WriteMstsFile(root + "\\ROUTES\\" + route + "\\SERVICES\\" + fileStem + ".srv",
        "SIMISA@@@@@@@@@@JINX0v0t______", body);
}

void WriteTrafficFile(const std::string& root, const std::string& route,
    const std::string& fileStem, const std::vector<std::string>& services)
{
    std::string body = "Traffic_Definition ( \"" + fileStem + "\"\n\tSerial ( 1 )\n";
    for (const std::string& service : services)
        body += "\tService_Definition ( \"" + service + "\" 43200\n\t\tArrivalTime ( 0 )\n\t)\n";
    body += ")\n";
    WriteMstsFile(root + "\\ROUTES\\" + route + "\\TRAFFIC\\" + fileStem + ".trf",
        "SIMISA@@@@@@@@@@JINX0f0t______", body);
}

void WritePathFile(const std::string& root, const std::string& route, const std::string& fileStem,
    bool driveable, const std::string& trPathName)
{
    // The flags stand before the ends, where the reader still looks.
    std::string body = "Serial ( 1 )\nTrackPDPs (\n)\nTrackPath (\n\tTrPathName ( "
        + (trPathName.empty() ? fileStem : trPathName) + " )\n";
    if (!driveable)
        body += "\tTrPathFlags ( 00000020 )\n";
    body += "\tName ( \"" + fileStem + " path\" )\n\tTrPathStart ( East )\n\tTrPathEnd ( West )\n";
    body += "\tTrPathNodes ( 1\n\t\tTrPathNode ( 00000000 4294967295 4294967295 0 )\n\t)\n)\n";
    WriteMstsFile(root + "\\ROUTES\\" + route + "\\PATHS\\" + fileStem + ".pat",
        "SIMISA@@@@@@@@@@JINX0P0t______", body);
}

void WriteConsistFile(const std::string& root, const std::string& fileStem,
    const std::vector<std::string>& engines, const std::vector<std::string>& wagons,
    const std::string& trainCfg)
{
    const std::string config = trainCfg.empty() ? fileStem : trainCfg;
    std::string body = "Train (\n\tTrainCfg ( \"" + config + "\"\n\t\tName ( \"" + fileStem
        + " consist\" )\n\t\tSerial ( 1 )\n";
    int uid = 0;
    for (const std::string& engine : engines)
        body += "\t\tEngine (\n\t\t\tUiD ( " + std::to_string(uid++) + " )\n\t\t\tEngineData ( "
            + engine + " )\n\t\t)\n";
    for (const std::string& wagon : wagons)
        body += "\t\tWagon (\n\t\t\tUiD ( " + std::to_string(uid++) + " )\n\t\t\tWagonData ( "
            + wagon + " )\n\t\t)\n";
    body += "\t)\n)\n";
    WriteMstsFile(
        root + "\\TRAINS\\CONSISTS\\" + fileStem + ".con", "SIMISA@@@@@@@@@@JINX0D0t______", body);
}

void WriteEngineFile(
    const std::string& root, const std::string& stockId, bool cabView, const std::string& wagonName)
{
    const std::string name = wagonName.empty() ? Stem(stockId) : wagonName;
    std::string body = "Wagon ( " + name + "\n\tType ( Engine )\n)\nEngine ( " + Stem(stockId)
        + "\n\tType ( Diesel )\n";
    if (cabView)
        body += "\tCabView ( d.cvf )\n";
    body += "\tName ( \"" + Stem(stockId) + " loco\" )\n)\n";
    WriteMstsFile(root + "\\TRAINS\\TRAINSET\\" + stockId, "SIMISA@@@@@@@@@@JINX0D0t______", body);
}

void WriteWagonFile(
    const std::string& root, const std::string& stockId, const std::string& wagonName)
{
    const std::string name = wagonName.empty() ? Stem(stockId) : wagonName;
    WriteMstsFile(root + "\\TRAINS\\TRAINSET\\" + stockId, "SIMISA@@@@@@@@@@JINX0D0t______",
        "Wagon ( " + name + "\n\tType ( Freight )\n\tName ( \"" + Stem(stockId)
            + " wagon\" )\n)\n");
}

} // namespace quenby::testing
