#pragma once

#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUITypes.h"
#include "ui/WindowsUI_UIControl.h"

#include <memory>
#include <string>
#include <vector>

class CGDIPlus_BrushCtrl;
class CGDIPlus_ImageCtrl;
class CGDIPlus_PenCtrl;
class CMutexCtrl;
class CTinyXmlCtrl;
class CWindowsUI_Button;
class CWindowsUI_Calendar;
class CWindowsUI_CheckBox;
class CWindowsUI_ComboBox;
class CWindowsUI_FontType;
class CWindowsUI_GroupBox;
class CWindowsUI_Image;
class CWindowsUI_ImageList;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_ListView;
class CWindowsUI_OptionButton;
class CWindowsUI_Progress;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_TreeView;
class CWindowsUI_Window;

// The skin manager: starts the toolkit, reads the skin (styles, fonts and the atlas picture) and
// makes the window and every control through its factories. One per program; windows and
// controls borrow its styles, fonts, atlas, brush and pen, so they are destroyed before Uninit.
class CWindowsUICtrl {
public:
    CWindowsUICtrl();
    virtual ~CWindowsUICtrl();

    CWindowsUICtrl(const CWindowsUICtrl&) = delete;
    CWindowsUICtrl& operator=(const CWindowsUICtrl&) = delete;

    // source: the skin's resource identifier in decimal with fromResource 1 ("130"), else the
    // path of the skin document. 0 when the skin or its atlas cannot be read, or when already
    // initialised.
    int Init(HINSTANCE module, const std::wstring& source, int fromResource);
    int Uninit();

    // The first font of that style name; null when there is none.
    CWindowsUI_FontType* GetFontType(const std::wstring& styleName);
    // Destroys and deletes the control; 0 (nothing done) when not initialised, else 1 (also for null).
    int DestroyControl(CWindowsUI_UIControl* control);

    // Factories: the new object, owned by the caller (null when not initialised). A style name the
    // skin does not have gives a plain control without a record. Each may be called from any
    // thread; the control is made on the user-interface thread. The window's owner is a control
    // (a window) or null; every other control's parent is the window or group box that will hold
    // it (it is added with CWindowsUI_UICollection::AddControl next).
    CWindowsUI_Window* CreateWindow(int id, const std::wstring& styleName, const std::wstring& className,
                                    const std::wstring& caption, CWindowsUI_UIControl* owner, int x, int y,
                                    int width, int height);
    CWindowsUI_Button* CreateButton(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                    const std::wstring& text, int x, int y, int width, int height);
    CWindowsUI_CheckBox* CreateCheckBox(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        const std::wstring& text, int x, int y, int width, int height);
    CWindowsUI_OptionButton* CreateOptionButton(CWindowsUI_UIControl* parent, int id,
                                                const std::wstring& styleName, const std::wstring& text,
                                                int x, int y, int width, int height);
    CWindowsUI_Label* CreateLabel(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                  const std::wstring& text, int x, int y, int width, int height);
    CWindowsUI_TextEdit* CreateTextEdit(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        const std::wstring& text, int x, int y, int width, int height);
    CWindowsUI_TextArea* CreateTextArea(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        const std::wstring& text, int x, int y, int width, int height,
                                        int extraStyles);
    CWindowsUI_ComboBox* CreateComboBox(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        int x, int y, int width, int height);
    CWindowsUI_ListBox* CreateListBox(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                      int x, int y, int width, int height);
    CWindowsUI_ListView* CreateListView(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        int extraStyle, int x, int y, int width, int height);
    CWindowsUI_TreeView* CreateTreeView(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        int x, int y, int width, int height);
    CWindowsUI_ImageList* CreateImageList(int id, const std::wstring& styleName, int cx, int cy,
                                          int initialCount, int growCount);
    CWindowsUI_Calendar* CreateCalendar(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        int x, int y, int width, int height);
    CWindowsUI_Progress* CreateProgress(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        int maximum, int position, int x, int y, int width, int height);
    CWindowsUI_GroupBox* CreateGroupBox(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                        const std::wstring& text, int x, int y, int width, int height);
    CWindowsUI_Image* CreateImage(CWindowsUI_UIControl* parent, int id, const std::wstring& styleName,
                                  int stretch, int x, int y, int width, int height);

    // The first style of that kind and name (both compared exactly); null when there is none.
    WINDOWSUICONTROLSTYLEHEAD* FindStyle(const std::wstring& kind, const std::wstring& styleName);

    // Makes a control of class T the way every factory does: not initialised gives null; the
    // style of the kind is looked up under the manager lock and create(control, parentWindow,
    // styleName, style) is called on the user-interface thread; the object is returned also when
    // its creation failed. For the factories of the control classes.
    template <class T, class CreateFn>
    T* MakeControl(CWindowsUI_UIControl* parent, const wchar_t* kind, const std::wstring& styleName,
                   CreateFn&& create);

    HINSTANCE GetModuleInstance() const { return m_hModule; }
    CGDIPlus_ImageCtrl* GetSkinImage() const { return m_pSkinImage.get(); }
    CGDIPlus_BrushCtrl* GetBrush() const { return m_pBrush.get(); }
    CGDIPlus_PenCtrl* GetPen() const { return m_pPen.get(); }
    int IsInitialized() const { return m_bInit; }
    std::wstring GetSkinName() const { return m_strSkinName; }
    std::wstring GetSkinEdition() const { return m_strSkinEdition; }
    std::wstring GetSkinAuthor() const { return m_strSkinAuthor; }
    std::wstring GetSkinImageFrom() const { return m_strSkinImageFrom; }
    std::wstring GetSkinImageFile() const { return m_strSkinImageFile; }
    int GetStyleCount() const { return int(m_StyleList.size()); }
    WINDOWSUICONTROLSTYLEHEAD* GetStyleAt(int index) const;
    int GetFontCount() const { return int(m_FontList.size()); }
    CWindowsUI_FontType* GetFontAt(int index) const;

private:
    int LoadSkin(int fromResource);
    int LoadSkinImage();
    int ReadSkin();
    int CreateFontType(const std::wstring& styleName);
    int LockManager();
    void UnlockManager();

    HINSTANCE m_hModule = nullptr;
    std::unique_ptr<CGDIPlus_ImageCtrl> m_pSkinImage;
    int m_bInit = 0;
    std::wstring m_strSkinSource;
    std::unique_ptr<CTinyXmlCtrl> m_pXml;
    std::unique_ptr<CGDIPlus_BrushCtrl> m_pBrush;
    std::unique_ptr<CGDIPlus_PenCtrl> m_pPen;
    std::wstring m_strSkinName;
    std::wstring m_strSkinEdition;
    std::wstring m_strSkinAuthor;
    std::unique_ptr<CMutexCtrl> m_pManagerMutex;
    std::wstring m_strSkinImageFile;
    std::wstring m_strSkinImageFrom;
    uintptr_t m_GdiplusToken = 0;
    std::vector<WINDOWSUICONTROLSTYLEHEAD*> m_StyleList;
    std::vector<CWindowsUI_FontType*> m_FontList;
};

#include "ui/UIThread.h"

template <class T, class CreateFn>
T* CWindowsUICtrl::MakeControl(CWindowsUI_UIControl* parent, const wchar_t* kind,
                               const std::wstring& styleName, CreateFn&& create) {
    return UIInvoke([&]() -> T* {
        if (!m_bInit)
            return nullptr;
        HWND parentWindow = parent ? parent->GetHwnd() : nullptr;
        if (!LockManager())
            return nullptr;
        WINDOWSUICONTROLSTYLEHEAD* style = FindStyle(kind, styleName);
        T* control = new T();
        create(control, parentWindow, style ? style->styleName : std::wstring(), style);
        UnlockManager();
        return control;
    });
}
