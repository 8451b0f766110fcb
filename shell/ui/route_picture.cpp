#include "shell/ui/route_picture.h"

#include "content/ace_texture.h"
#include "core/text.h"
#include "platform/file_system.h"

#include <QImageReader>

#include <cstring>

namespace quenby {

QImage LoadRoutePicture(const std::string& windowsPath)
{
    if (!FileExists(windowsPath))
        return {};
    if (EndsWithText(windowsPath, ".ace")) {
        AceTexture texture;
        std::string error;
        if (!ReadAceFile(windowsPath, texture, error, false) || texture.Levels.empty())
            return {};
        const AceLevel& level = texture.Levels.front();
        QImage image(level.Width, level.Height, QImage::Format_RGBA8888);
        const size_t stride = static_cast<size_t>(level.Width) * 4;
        for (int y = 0; y < level.Height; ++y)
            std::memcpy(image.scanLine(y), level.Rgba.data() + stride * y, stride);
        // The page shows the picture whole: a mask is no reason to let the page show through.
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QImageReader reader(QString::fromStdString(NativePath(windowsPath)));
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace quenby
