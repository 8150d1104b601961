/*
 * Plain data that passes from the skin document to the controls, with no logic of its own. A
 * record travels as a pointer to its common head, and a create function such as CreateButton casts
 * that pointer down to the record type of its control. The cast is unchecked, so the kind a record
 * is filed under and its real type must agree. Rectangles start out all zero, which the button
 * painting takes as "no picture" for the disabled piece.
 */
#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

// The style records the skin document reads into: one record per style element, owned by the
// skin manager's style list. Every rectangle is in atlas pixels (x, y, width, height).

struct WINDOWSUICONTROLSTYLEHEAD {
    std::wstring kind;      // the kind element's name, or "FontType"; at most 49 characters
    std::wstring styleName; // StyleName; at most 49 characters
    // Lets a record be deleted through a pointer to its head; without it, deleting a font record
    // that way would be undefined behaviour.
    virtual ~WINDOWSUICONTROLSTYLEHEAD() = default;
};

// The four states of a button-like piece.
struct WINDOWSUI_BUTTONSTATES {
    WINDOWSUI_SKINRECT NormalSkinRect;
    WINDOWSUI_SKINRECT ActiveSkinRect;
    WINDOWSUI_SKINRECT PressdSkinRect;
    WINDOWSUI_SKINRECT DisablSkinRect;
};

struct WINDOWSUI_WINDOW_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    WINDOWSUI_SKINRECT LeftUpCornerSkinRect;
    WINDOWSUI_SKINRECT MiddleUpCornerSkinRect;
    WINDOWSUI_SKINRECT RightUpCornerSkinRect;
    WINDOWSUI_SKINRECT LeftDownCornerSkinRect;
    WINDOWSUI_SKINRECT MiddleDownCornerSkinRect;
    WINDOWSUI_SKINRECT RightDownCornerSkinRect;
    WINDOWSUI_SKINRECT LeftBorderSkinRect;
    WINDOWSUI_SKINRECT RightBorderSkinRect;
    WINDOWSUI_BUTTONSTATES MaxButton;
    WINDOWSUI_BUTTONSTATES MinButton;
    WINDOWSUI_BUTTONSTATES CloseButton;
    WINDOWSUI_BUTTONSTATES ResetButton; // the restore button
    WINDOWSUI_SKINRECT ICOImageSkinRect;
};

struct WINDOWSUI_BUTTON_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    // Its width and height are also the size that FitToSkin gives the button.
    WINDOWSUI_SKINRECT NormalSkinRect;
    WINDOWSUI_SKINRECT ActiveSkinRect;
    WINDOWSUI_SKINRECT PressdSkinRect;
    // If the width or height is zero there is no disabled picture, and a disabled button shows
    // NormalSkinRect at 0.45 opacity.
    WINDOWSUI_SKINRECT DisablSkinRect;
};

struct WINDOWSUI_CHECKBOX_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    WINDOWSUI_SKINRECT NoCheckSkinRect;
    WINDOWSUI_SKINRECT CheckSkinRect;
    WINDOWSUI_SKINRECT ActiveNoCheckSkinRect;
    WINDOWSUI_SKINRECT ActiveCheckSkinRect;
};

struct WINDOWSUI_OPTIONBUTTON_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    WINDOWSUI_SKINRECT NoSelectSkinRect;
    WINDOWSUI_SKINRECT ActiveNoSelectSkinRect;
    WINDOWSUI_SKINRECT SelectSkinRect;
    WINDOWSUI_SKINRECT ActiveSelectSkinRect;
};

struct WINDOWSUI_PROGRESS_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    WINDOWSUI_SKINRECT BackGroundSkinRect;
    WINDOWSUI_SKINRECT SurfaceSkinRect;
};

struct WINDOWSUI_COMBOBOX_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    WINDOWSUI_SKINRECT NormalSkinRect;
    WINDOWSUI_SKINRECT PressdSkinRect;
};

struct WINDOWSUI_IMAGE_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    WINDOWSUI_SKINRECT SourceRect;
};

// These empty records add nothing to the head, but each is a type of its own, so that a create
// function has a distinct type to cast to.
struct WINDOWSUI_LABEL_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_TEXTEDIT_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_TEXTAREA_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_LISTBOX_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_LISTVIEW_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_IMAGELIST_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_GROUPBOX_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_CALENDAR_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_TREEVIEW_STYLE : WINDOWSUICONTROLSTYLEHEAD {};
struct WINDOWSUI_IPADDRESSBOX_STYLE : WINDOWSUICONTROLSTYLEHEAD {};

struct WINDOWSUI_FONTTYPE_STYLE : WINDOWSUICONTROLSTYLEHEAD {
    std::wstring fontFamily; // at most 199 characters
    float fontSize = 0;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
};
