// Small image files for the image resource tests: a BMP file of w x h
// pixels (24 bits, one grey) and a GIF of one pixel.
#pragma once
#include <windows.h>

#include <string>

namespace imagetest {

inline std::string BmpFile(int w, int h, BYTE grey = 0x80) {
  int row = (w * 3 + 3) & ~3;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = row * h;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::string bytes((const char*)&file, sizeof file);
  bytes.append((const char*)&info, sizeof info);
  bytes.append(info.biSizeImage, (char)grey);
  return bytes;
}

inline std::string GifFile() {
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x21, 0xF9,
                               4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
  return std::string((const char*)gif, sizeof gif);
}

}  // namespace imagetest
