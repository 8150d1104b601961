#pragma once

#include <QSize>

#include <string>

class CSkinControlUI;
class CSkinPaintManagerUI;
class QWidget;

// Builds the control tree of a window from its layout XML (UTF-8): the element "Window" with its
// size, the "Font" list, and one root control holding the rest. Known controls: VerticalLayout,
// Label, Text, Button, Option, CheckBox, Edit.
class CSkinDialogBuilderUI {
public:
    CSkinDialogBuilderUI() = default;
    virtual ~CSkinDialogBuilderUI() = default;

    // The root control, made a child of the host and registered with the manager by name; null
    // when the XML is malformed, names an unknown control or attribute, or repeats a name. size
    // receives the window size the layout asks for.
    CSkinControlUI* Create(const std::string& xml, CSkinPaintManagerUI* manager, QWidget* host, QSize& size);
    // Why the last Create failed.
    const std::wstring& GetError() const { return m_error; }

private:
    CSkinControlUI* Build(const std::string& xml, CSkinPaintManagerUI* manager, QWidget* host, QSize& size);

    std::wstring m_error;
};
