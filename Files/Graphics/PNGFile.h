// The libpng read state of one PNG decode.
#pragma once

#include <png.h>

#include <cstddef>

struct qjPNGFile {
  unsigned char m_Error = 0;  // 1 once decoding failed
  const unsigned char* m_pData = nullptr;
  int m_DataSize = 0;
  int m_Width = 0;
  int m_Height = 0;
  png_structp m_pPNG = nullptr;
  png_infop m_pInfo = nullptr;
  png_infop m_pEndInfo = nullptr;
  unsigned char* m_pImage = nullptr;  // array new unless the caller supplied it
  png_bytep* m_pRows = nullptr;       // array new
  // Not part of the decode result: where the memory reader has got to, and
  // whether m_pImage belongs to the caller.
  int m_ReadPos = 0;
  bool m_CallerImage = false;
  size_t m_ImageSize = 0;  // bytes of m_pImage when this state allocated it
};
