#include "content/sview_model_info.h"

namespace quenby {

std::unique_ptr<SVIEWModelInfo> CreateSVIEWModelInfo()
{
    return std::make_unique<SVIEWModelInfo>();
}

} // namespace quenby
