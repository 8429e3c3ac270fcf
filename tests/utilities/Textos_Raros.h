#pragma once
// Textos que las rutinas de texto deben aguantar sin romperse: vacío, 1 MB, caracteres que
// Windows-1252 no tiene y sustitutos sueltos.

#include <QList>
#include <QString>

inline QList<QString> Textos_Raros()
{
    const QString mezcla = QStringLiteral("  Ñandú 1.234,5 -€ 中文 😀 ") + QChar(0xD800) +
                           QStringLiteral("x") + QChar(0xDC00) + QChar(0) + QStringLiteral("\t\r\n");
    QString grande;
    while (grande.size() < 1024 * 1024)
        grande += mezcla;
    return {QString(),
            QString(1024 * 1024, QLatin1Char(' ')),
            QString(1024 * 1024, QChar(0x4E2D)),
            QString(1024 * 1024, QChar(0xD83D)),
            grande,
            QString(QChar(0xDC00)),
            QString(QChar(0xD800))};
}
