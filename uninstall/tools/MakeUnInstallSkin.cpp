// Draws the pictures of the remover's skin and packs them into the archive the program carries.
//   make_uninstall_skin <skin folder>
// writes <skin folder>/Skin/*.png, <skin folder>/UnInstallSkin.zip and the program icon
// <skin folder>/UnInstall.png. The pictures hold no text;
// the texts come from the layout. Run by hand when a picture changes; its output is committed.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include <minizip/zip.h>

namespace {

// Shared by several pictures: kBlue colours the selected marks, the buttons, the progress bar and
// the program icon, so a change here recolours them together.
const QColor kBlue(0x1E, 0x6F, 0xD9);
const QColor kDeepBlue(0x0F, 0x3F, 0x8C);
const QColor kLightBlue(0x5A, 0xA9, 0xF5);

// The fill is needed because a new QImage holds undefined pixels. The alpha channel keeps the area
// outside rounded corners and discs transparent.
QImage NewImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The top band of every page; the motif tells the pages apart: a shield for the choice, a box
// for the causes, arrows for the progress and the finish.
QImage Banner(int motif) {
    QImage image = NewImage(585, 149);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 585, 149);
    background.setColorAt(0.0, kDeepBlue);
    background.setColorAt(1.0, kLightBlue);
    p.fillRect(image.rect(), background);
    // Soft circles in the background.
    p.setPen(Qt::NoPen);
    // Each row is centre x, centre y and radius. Circles may reach over the edge and are clipped:
    // the one at y -20 with radius 70 shows only its lowest 50 pixels. The glow fades to alpha 0
    // at the rim, so no outline appears.
    const int circles[][3] = {{60, 120, 90}, {200, -20, 70}, {470, 140, 110}, {560, 10, 50}, {330, 90, 40}};
    for (const auto& c : circles) {
        QRadialGradient glow(c[0], c[1], c[2]);
        glow.setColorAt(0.0, QColor(255, 255, 255, 60));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(c[0], c[1]), c[2], c[2]);
    }
    // A row of thin diagonal lines.
    p.setPen(QPen(QColor(255, 255, 255, 35), 1));
    // Each line leans 150 pixels to the right on its way up, so the first must start at -150 to
    // end in the top left corner. Starting at 0 would leave a bare triangle there.
    for (int x = -150; x < 600; x += 18) {
        p.drawLine(x, 149, x + 150, 0);
    }
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255, 50));
    // The motifs are drawn as offsets from this point, at half the band's height, so moving it
    // moves whichever motif is chosen.
    const QPointF centre(470, 75);
    if (motif == 1) {
        QPainterPath shield;
        shield.moveTo(centre + QPointF(0, -48));
        shield.lineTo(centre + QPointF(38, -34));
        shield.cubicTo(centre + QPointF(38, 10), centre + QPointF(22, 34), centre + QPointF(0, 50));
        shield.cubicTo(centre + QPointF(-22, 34), centre + QPointF(-38, 10), centre + QPointF(-38, -34));
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawPolyline(
            QPolygonF({centre + QPointF(-16, 2), centre + QPointF(-3, 16), centre + QPointF(20, -14)}));
    } else if (motif == 2) {
        p.drawRoundedRect(QRectF(centre.x() - 36, centre.y() - 22, 72, 60), 6, 6);
        p.drawLine(centre + QPointF(-44, -30), centre + QPointF(44, -30));
        p.drawLine(centre + QPointF(-12, -40), centre + QPointF(12, -40));
        for (int dx = -16; dx <= 16; dx += 16) {
            p.drawLine(centre + QPointF(dx, -10), centre + QPointF(dx, 26));
        }
    } else {
        // Any motif other than 1 and 2 ends up here. The arrows start at x 420, 452 and 484 and
        // are 22 wide, which leaves gaps of 10 between them.
        for (int i = 0; i < 3; ++i) {
            const double x = centre.x() - 50 + i * 32;
            p.drawPolyline(QPolygonF(
                {QPointF(x, centre.y() - 26), QPointF(x + 22, centre.y()), QPointF(x, centre.y() + 26)}));
        }
    }
    // A light line closing the band at the bottom.
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.drawLine(0, 147, 585, 147);
    return image;
}

// Both states draw the same ring and differ only in its colour and the dot, so the mark does not
// shift when one picture replaces the other. The dot is centred: 4.5 + 7 + 4.5 gives the full 16.
QImage Radio(bool selected) {
    QImage image = NewImage(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selected ? kBlue : QColor(0x9A, 0x9C, 0xA6), 1.4));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    }
    return image;
}

QImage CheckBox(bool checked) {
    QImage image = NewImage(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(checked ? kBlue : QColor(0x9A, 0x9C, 0xA6), 1.4));
    p.setBrush(checked ? kBlue : QColor(Qt::white));
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
    if (checked) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 5)}));
    }
    return image;
}

QImage TipsBackground() {
    QImage image = NewImage(506, 54);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xF0, 0xC8, 0x6E), 1));
    p.setBrush(QColor(0xFF, 0xF8, 0xE1));
    // With a pen 1 wide, an edge at 0.5 covers exactly the pixels from 0 to 1, and the far edge at
    // 505.5 those from 505 to 506. Whole numbers would smear the border over two half-tinted rows.
    // The button and the input box use the same offset.
    p.drawRoundedRect(QRectF(0.5, 0.5, 505, 53), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xA0, 0x20));
    // Starts at 1 and is 52 high in a picture of 54, so the accent strip stays inside the border
    // at top and bottom.
    p.drawRect(QRectF(1, 1, 4, 52));
    return image;
}

QImage Line() {
    QImage image = NewImage(506, 25);
    QPainter p(&image);
    QPen pen(QColor(0xE0, 0xE2, 0xE8), 1, Qt::DashLine);
    p.setPen(pen);
    // Without antialiasing the dashes fill just the top row; the other 24 rows stay transparent
    // and act as spacing below the line.
    p.drawLine(0, 0, 506, 0);
    return image;
}

QImage Button(int state) {
    QImage image = NewImage(100, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // States 0 and 1 run from a lighter top to kBlue, 1 being the lighter of the two. State 2
    // reverses this, with a top darker than its bottom, which makes the button look sunken.
    QColor top = state == 0   ? QColor(0x3C, 0x8C, 0xF0)
                 : state == 1 ? QColor(0x5A, 0xA4, 0xFF)
                              : QColor(0x1A, 0x5C, 0xB8);
    QColor bottom = state == 2 ? QColor(0x22, 0x6C, 0xCC) : kBlue;
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(kDeepBlue, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 99, 31), 4, 4);
    return image;
}

QImage InputBox() {
    QImage image = NewImage(506, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB8, 0xBC, 0xC8), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, 505, 31), 3, 3);
    return image;
}

// The filled part of the bar is cut into two ends and a middle of one column. All pieces share the
// height 17 and a purely vertical gradient, so their colours meet without a seam and the middle
// can be repeated to any length.
QImage ProgressPiece(int piece) {
    // 0 background, 1 head, 2 middle, 3 tail.
    const int widths[] = {496, 10, 1, 10};
    QImage image = NewImage(widths[piece], 17);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient fill(0, 0, 0, 17);
    if (piece == 0) {
        fill.setColorAt(0, QColor(0xE4, 0xE6, 0xEC));
        fill.setColorAt(1, QColor(0xD2, 0xD5, 0xDD));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0, 0, 496, 17), 8.5, 8.5);
        return image;
    }
    fill.setColorAt(0, QColor(0x6C, 0xB8, 0xFF));
    fill.setColorAt(1, kBlue);
    p.setBrush(fill);
    if (piece == 1) {
        // The shape is 20 wide but the picture only 10, so the right half is clipped. What remains
        // is a rounded left end that has its full height at the cut, since the radius of 8.5 ends
        // before x 10.
        p.drawRoundedRect(QRectF(0, 0, 20, 17), 8.5, 8.5);
    } else if (piece == 2) {
        p.drawRect(QRectF(0, 0, 1, 17));
    } else {
        // The mirror case: starting at -10 clips the left half and keeps the rounded right end.
        p.drawRoundedRect(QRectF(-10, 0, 20, 17), 8.5, 8.5);
    }
    return image;
}

QImage FinishIcon() {
    QImage image = NewImage(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0xB8, 0x5C));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
    return image;
}

QImage CloseButton(bool hot) {
    QImage image = NewImage(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the disc depends on the state. Without it the white cross lies on transparent ground
    // and needs a darker surface behind it to be seen.
    if (hot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x3A, 0x3A));
        p.drawEllipse(QRectF(1, 1, 22, 22));
    }
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
    return image;
}

// The program's icon (outside the archive): a white shield on a blue disc.
QImage ProgramIcon() {
    QImage image = NewImage(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
    QPainterPath shield;
    shield.moveTo(16, 6);
    shield.lineTo(24, 9);
    shield.cubicTo(24, 18, 21, 23, 16, 27);
    shield.cubicTo(11, 23, 8, 18, 8, 9);
    shield.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(shield);
    return image;
}

// Encodes in memory, so that the loose file and the archive entry receive the very same bytes from
// one encoding.
QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Gives 2 for a wrong call, 1 when the archive cannot be created or any output failed, and 0 when
// everything was written. No application object is needed, because painting on a QImage works
// without one as long as no text is drawn.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <skin folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Also creates missing parent folders and accepts an existing one. If it fails, opening the
    // pictures below fails too and is counted there.
    QDir().mkpath(folder + "/Skin");
    // The order here is the order of the archive's entries, so rearranging rows changes the
    // archive even if no picture did. The functions run one at a time in the loop below.
    const std::vector<std::pair<const char*, std::function<QImage()>>> pictures = {
        {"Banner1.png", [] { return Banner(1); }},
        {"Banner2.png", [] { return Banner(2); }},
        {"Banner3.png", [] { return Banner(3); }},
        {"RadioBtn1.png", [] { return Radio(false); }},
        {"RadioBtn2.png", [] { return Radio(true); }},
        {"CheckBox1.png", [] { return CheckBox(false); }},
        {"CheckBox2.png", [] { return CheckBox(true); }},
        {"TipsBKImage.png", [] { return TipsBackground(); }},
        {"Line.png", [] { return Line(); }},
        {"ButtonImage1.png", [] { return Button(0); }},
        {"ButtonImage2.png", [] { return Button(1); }},
        {"ButtonImage3.png", [] { return Button(2); }},
        {"InputBoxBKImage.png", [] { return InputBox(); }},
        {"ProgressBkImage.png", [] { return ProgressPiece(0); }},
        {"ProgressHeadImage.png", [] { return ProgressPiece(1); }},
        {"ProgressMiddleImage.png", [] { return ProgressPiece(2); }},
        {"ProgressTailImage.png", [] { return ProgressPiece(3); }},
        {"FinishICO.png", [] { return FinishIcon(); }},
        {"CloseBtn1.png", [] { return CloseButton(false); }},
        {"CloseBtn2.png", [] { return CloseButton(true); }},
    };

    const QByteArray zipPath = (folder + "/UnInstallSkin.zip").toLocal8Bit();
    // Replaces an existing archive instead of adding to it, so a picture taken out of the table
    // also disappears from the archive.
    zipFile archive = zipOpen(zipPath.constData(), APPEND_STATUS_CREATE);
    if (archive == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", zipPath.constData());
        return 1;
    }
    // A fixed time stamp, so that the archive only changes when a picture does.
    zip_fileinfo info{};
    // Months count from 0 but days from 1. The zeroed info leaves the time at midnight and dosDate
    // at 0, which makes minizip take tmz_date.
    info.tmz_date.tm_year = 2020;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    int failures = 0;
    for (const auto& [name, draw] : pictures) {
        const QByteArray png = Png(draw());
        QFile file(folder + "/Skin/" + name);
        // A picture that cannot be written in full is kept out of the archive as well. The loop
        // goes on, so one run tries every picture.
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
            ++failures;
            continue;
        }
        const QByteArray entry = QByteArray("Skin/") + name;
        // The calls must run in this order, and the first failure skips the rest, so a picture
        // adds at most one to failures.
        if (zipOpenNewFileInZip(archive, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_BEST_COMPRESSION) != ZIP_OK ||
            zipWriteInFileInZip(archive, png.constData(), static_cast<unsigned>(png.size())) != ZIP_OK ||
            zipCloseFileInZip(archive) != ZIP_OK) {
            ++failures;
        }
    }
    // Writes the archive's central directory, without which the entries cannot be found; it
    // therefore follows the last entry and its result counts too.
    if (zipClose(archive, nullptr) != ZIP_OK) {
        ++failures;
    }
    const QByteArray icon = Png(ProgramIcon());
    QFile iconFile(folder + "/UnInstall.png");
    if (!iconFile.open(QIODevice::WriteOnly) || iconFile.write(icon) != icon.size()) {
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
