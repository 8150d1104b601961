#pragma once

#include <string>
#include <vector>

class CAxHostWindow;
class CBrowserView;
class CChartControl;
class CWindowsUICtrl;
class CWindowsUI_ImageList;
class CWindowsUI_Window;
class QWidget;

// The gallery's windows: one plain console-style window with every control, one window with the
// skinned frame holding the chart and browser hosts and the generated pictures.
class CGalleryWindow {
public:
    explicit CGalleryWindow(CWindowsUICtrl* manager);
    ~CGalleryWindow();

    CGalleryWindow(const CGalleryWindow&) = delete;
    CGalleryWindow& operator=(const CGalleryWindow&) = delete;

    // Builds both windows in the folder for its generated pictures; 1 when they were made.
    int Init(const std::wstring& pictureFolder);
    // Shows both windows (not modal).
    int Show();
    // The top-level widgets, in the order of the screenshots.
    std::vector<QWidget*> GetTopWidgets();
    // 1 once the browser host's page has loaded.
    int IsPageLoaded() const { return m_bPageLoaded; }
    void Uninit();

private:
    int BuildControls();
    int BuildHosts(const std::wstring& pictureFolder);

    CWindowsUICtrl* m_pManager;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Window* m_pSkinned = nullptr;
    CChartControl* m_pChart = nullptr;
    CAxHostWindow* m_pChartHost = nullptr;
    CBrowserView* m_pBrowser = nullptr;
    CAxHostWindow* m_pBrowserHost = nullptr;
    CWindowsUI_ImageList* m_pImages = nullptr;
    int m_bPageLoaded = 0;
};
