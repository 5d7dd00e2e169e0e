// The built-in page-header skin.
#include "app/skin.h"

namespace col {
c4_IntProp SkinFontSize("ksz");
c4_IntProp SkinFontWeight("kwt");
c4_IntProp SkinTextRed("ktr");
c4_IntProp SkinTextGreen("ktg");
c4_IntProp SkinTextBlue("ktb");
c4_IntProp SkinShadowRed("ksr");
c4_IntProp SkinShadowGreen("ksg");
c4_IntProp SkinShadowBlue("ksb");
} // namespace col

wxString CurrentSkinName;

void BuildDefaultSkin()
{
    // A fresh view each time, so that a rebuild never keeps rows of an
    // earlier skin; the columns go in before the rows so that every row,
    // not only row 0, carries them.
    DefaultSkin = c4_View();
    DefaultSkin.AddProperty(col::Text);
    DefaultSkin.AddProperty(col::SkinFontSize);
    DefaultSkin.AddProperty(col::SkinFontWeight);
    DefaultSkin.AddProperty(col::SkinTextRed);
    DefaultSkin.AddProperty(col::SkinTextGreen);
    DefaultSkin.AddProperty(col::SkinTextBlue);
    DefaultSkin.AddProperty(col::SkinShadowRed);
    DefaultSkin.AddProperty(col::SkinShadowGreen);
    DefaultSkin.AddProperty(col::SkinShadowBlue);
    DefaultSkin.SetSize(SkinRowCount);

    c4_RowRef row = DefaultSkin[0];
    col::Text(row) = "Tahoma";
    col::SkinFontSize(row) = 16;
    col::SkinFontWeight(row) = 90;
    col::SkinTextRed(row) = 255;
    col::SkinTextGreen(row) = 255;
    col::SkinTextBlue(row) = 255;
    col::SkinShadowRed(row) = 60;
    col::SkinShadowGreen(row) = 60;
    col::SkinShadowBlue(row) = 60;

    ActiveSkin = DefaultSkin;
    CurrentSkinName = "- default skin -";
}
