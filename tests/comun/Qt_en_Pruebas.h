#pragma once
// Impresión legible de tipos de Qt en los mensajes de GoogleTest.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &texto, std::ostream *salida)
{
    *salida << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *salida)
{
    *salida << bytes.toHex(' ').toStdString();
}
