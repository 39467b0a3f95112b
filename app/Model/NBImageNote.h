#pragma once

#include "Model/NBNote.h"

class BWImage;
class NBLumaretDocument;

// The degrees of a rotation in the EMU scale, in single precision.
inline float RotationDegrees(int32_t rotation)
{
    return float(rotation) / 12700.0f;
}

// A picture on a page (type 4): the file reference's image, drawn into the
// note's frame at an opacity and turned by a rotation, both in the EMU
// scale: "rotate2" degrees × 12700 clockwise, "opacity" 0 for opaque, else
// 1 + percent × 12700. Each is written only when not 0.
class NBImageNote : public NBNote
{
public:
    explicit NBImageNote(const QString &guid);

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;

    int32_t rotation() const { return m_rotation; }
    void setRotation(int32_t rotation) { m_rotation = rotation; }
    int32_t opacity() const { return m_opacity; }
    void setOpacity(int32_t opacity) { m_opacity = opacity; }
    // The opacity as a fraction from 0 to 1 (1 for a stored 0).
    double effectiveOpacity() const;
    // The picture as drawn into the frame: the image itself when not
    // turned, else a new image of the frame's size with the picture turned
    // about its centre. Null without a picture.
    std::shared_ptr<BWImage> rotatedImage();
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    // Without a file reference the note is purged; false, logged, when the
    // picture cannot be loaded.
    bool ensureDataLoaded() override;

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;

private:
    int32_t m_rotation = 0;
    int32_t m_opacity = 0;
};
