/*
 * Turns a resource identifier into a path of the form root/type/identifier and reads the file
 * there as bytes or as an icon. Both readers find their path through UIFindResource. Qt reads
 * paths that begin with ":/" from the compiled-in resources, so the ordinary file classes serve
 * here.
 */
#include "ui/UIResources.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {
const wchar_t* const kTypes[] = {L"RCDATA", L"PNG", L"BITMAP", L"ICON", L"MENU"};
} // namespace

HINSTANCE GetProgramInstance() {
    // Being static, the module keeps one address for the whole run, so the returned pointer stays
    // valid.
    static const UIModule program{L":/res"};
    return &program;
}

int UIFindResource(HINSTANCE module, unsigned id, const std::wstring& type, std::wstring& path,
                   std::wstring* foundType) {
    if (!module)
        module = GetProgramInstance();
    const QString root = QString::fromStdWString(module->resourceRoot);
    const QString name = QString::number(id);
    for (const wchar_t* candidate : kTypes) {
        if (!type.empty() && type != candidate)
            continue;
        // For identifier 7 in the program's module, ":/res/RCDATA/7" is tried before
        // ":/res/PNG/7".
        const QString file =
            root + QLatin1Char('/') + QString::fromWCharArray(candidate) + QLatin1Char('/') + name;
        if (QFileInfo::exists(file)) {
            path = file.toStdWString();
            if (foundType)
                *foundType = candidate;
            return 1;
        }
    }
    return 0;
}

int LoadResourceData(unsigned id, HINSTANCE module, std::string& bytes) {
    std::wstring path;
    if (!UIFindResource(module, id, L"", path))
        return 0;
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = file.readAll();
    bytes.assign(data.constData(), size_t(data.size()));
    return 1;
}

HICON UILoadIconResource(HINSTANCE module, unsigned id) {
    std::wstring path;
    // The icon folder is asked first because a search of all types would prefer a PNG with the
    // same identifier.
    if (!UIFindResource(module, id, L"ICON", path) && !UIFindResource(module, id, L"", path))
        return HICON();
    QIcon icon(QString::fromStdWString(path));
    // A scalable picture may list no sizes, so a 16 by 16 rendering is tried before the icon is
    // given up as null.
    return icon.availableSizes().isEmpty() && icon.pixmap(16, 16).isNull() ? HICON() : icon;
}
