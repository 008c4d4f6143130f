#pragma once

#include <QFont>
#include <QString>

// Maps the application's font family names to the families installed on this machine.
class AppFonts
{
public:
    // "NotoSansSC" → Noto Sans CJK SC, "WenKaiTC" → LXGW WenKai; unknown names fall back to
    // the body family, which covers Chinese text.
    static QString resolve(const QString& family);
    static QFont font(const QString& family, double pointSize, int weight);
    static QString bodyFamily();
};
