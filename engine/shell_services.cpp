#include "engine/shell_services.h"

namespace quenby {

namespace {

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
    static QuietShell none;
    return Engine().shell ? *Engine().shell : none;
}

ExploreServices& Explore()
{
    static NoExplore none;
    return Engine().explore ? *Engine().explore : none;
}

} // namespace quenby
