#pragma once
// Abrir un enlace (web del servicio, enlace de un anuncio) con el programa que el escritorio
// tenga para él. Los enlaces vienen de fuera, así que solo se abren los de web y correo:
// un "file:" o un esquema de otra aplicación podría ejecutar algo en el PC.

#include <QString>
#include <QUrl>

// El enlace que se abriría: "www.orvalis.es" es "http://www.orvalis.es"; solo http, https y
// mailto. Vacío (no válido) si no se puede abrir.
QUrl Interpretar_Enlace(const QString &texto);

// Abre el enlace; devuelve si el escritorio lo aceptó. Los rechazados quedan en el registro
// de diagnóstico.
bool Abrir_Enlace(const QString &texto);
