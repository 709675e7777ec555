#ifndef KELVARON_IIMAGE_H
#define KELVARON_IIMAGE_H

// Images: BMP, PNG and package blocks, display-format conversion.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_IImage
{
public:
    Kelvaron_IImage();
    ~Kelvaron_IImage();
    Kelvaron_IImage(const Kelvaron_IImage&) = delete;
    Kelvaron_IImage& operator=(const Kelvaron_IImage&) = delete;
};

extern Kelvaron_IImage* IImage;

#endif
