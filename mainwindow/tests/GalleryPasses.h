#pragma once
// The passes and groups of windows of the gallery (tst_gallery.cpp), shared
// with its pass on an X server (tst_galleryonx.cpp).
//
// Each pass and group runs in a worker process of the test program: the
// worker runs the data row "<pass> <group>" of TestGallery::shots, with the
// screen size of the pass in TRO_GALLERY_SCREEN.

#include <QString>
#include <QStringList>

#include <utility>

namespace GalleryPasses {

inline const char *const screenVariable = "TRO_GALLERY_SCREEN";

// The 1024×768 pass once more on an X server with a window manager, where
// title bars and frames count.
inline QString onX()
{
    return QStringLiteral("1024x768 on X");
}

// The passes: an offscreen screen of each size, then the pass on X.
inline const QStringList &passes()
{
    static const QStringList all = {QStringLiteral("1024x768"), QStringLiteral("1920x1080"), onX()};
    return all;
}

// The screen size of a pass ("1024x768").
inline QString screenOf(const QString &pass)
{
    return pass.section(QLatin1Char(' '), 0, 0);
}

// The groups of windows, each run in a worker of its own. The walks through
// every list's and every editor's buttons are split by list kind into parts
// ("list buttons 2" is the second of three), so that each worker stays
// short.
inline const QStringList &groups()
{
    static const QStringList all = {
        QStringLiteral("home"),           QStringLiteral("lists empty"),      QStringLiteral("lists full"),
        QStringLiteral("editors new"),    QStringLiteral("editors stored"),   QStringLiteral("commands"),
        QStringLiteral("list buttons 1"), QStringLiteral("list buttons 2"),   QStringLiteral("list buttons 3"),
        QStringLiteral("editor buttons 1"), QStringLiteral("editor buttons 2")};
    return all;
}

// Which part of its walk a group is, and of how many parts: {1, 1} for a
// group not split.
inline std::pair<int, int> partOf(const QString &group)
{
    const int blank = group.lastIndexOf(QLatin1Char(' '));
    bool numbered = false;
    const int part = group.mid(blank + 1).toInt(&numbered);
    if (blank < 0 || !numbered)
        return {1, 1};
    const QString walk = group.left(blank + 1);
    int parts = 0;
    for (const QString &g : groups())
        parts += g.startsWith(walk) ? 1 : 0;
    return {part, parts};
}

// The worker's data row of a pass and group.
inline QString rowOf(const QString &pass, const QString &group)
{
    return pass + QLatin1Char(' ') + group;
}

}
