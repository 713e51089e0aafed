// Packed YUY2 video (Y0 U Y1 V per 32-bit word, two pixels) to 32-bit RGB texels.
#pragma once

#include <cstdint>

// Converts height rows of width pixels. Each source word of bytes Y0, U, Y1, V gives two texels
// red << 16 | green << 8 | blue with the top byte 0; the luminance is taken as it stands (no
// offset of 16, no range scaling). A trailing odd pixel of a row is left alone.
void ConvertYUY2ToRGB32(uint8_t* destination, uint32_t destinationPitch, const uint8_t* source,
                        uint32_t sourcePitch, uint32_t width, uint32_t height);
