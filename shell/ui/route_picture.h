#pragma once
// The route's loading-screen picture for the Easy page: the simulator's .ace textures through our
// own decoder, anything else (.bmp, .jpg, .png) through Qt's image readers.

#include <QImage>

#include <string>

namespace quenby {

// The picture of a Windows path; a null image when the file is missing or cannot be decoded.
QImage LoadRoutePicture(const std::string& windowsPath);

} // namespace quenby
