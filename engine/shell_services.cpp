#include "engine/shell_services.h"

namespace quenby {

namespace {

    class NoShell : public ShellServices {
    public:
        ObjectTree* QuenbyObjects() override { return nullptr; }
        void LoadObjectTree(const std::string&, int) override { }
        void RefreshMainFormState() override { }
        void ShowSelectedNodeInformation() override { }
        int QuerySaveScenario(const void*) override { return 1; }
        bool SimulationTabShown() const override { return true; }
        void ShowSimulationTab() override { }
        void ClearOpenScenarioFileName() override { }
        void SelectNode(ObjectTreeNode*) override { }
        void SetSelectedNodeState(int, bool) override { }
        bool SelectDefaultRoutes() override { return true; }
        int MainPage() const override { return 1; }
        int ActivityExploreTab() const override { return 0; }
    };

    class NoExplore : public ExploreServices {
    public:
        int ExploreWaitCallback(int) override { return 0; }
        void FinishExploreActivity() override { }
        void DeleteExploreTempFiles(const std::string&, StringList*) override { }
    };

} // namespace

EngineServices& Engine()
{
    static EngineServices services;
    return services;
}

ShellServices& Shell()
{
    static NoShell none;
    return Engine().shell ? *Engine().shell : none;
}

ExploreServices& Explore()
{
    static NoExplore none;
    return Engine().explore ? *Engine().explore : none;
}

} // namespace quenby
