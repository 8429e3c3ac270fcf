#pragma once
// Paso de texto a HTML con la tabla de caracteres especiales.

#include <QChar>
#include <QString>

struct tipo_caracter_especial_html {
    QChar caracter;
    const char *sustituto;
};

inline constexpr int _NUMERO_CARACTERES_ESPECIALES_HTML = 89;
extern const tipo_caracter_especial_html _CARACTERES_ESPECIALES_HTML[_NUMERO_CARACTERES_ESPECIALES_HTML];

// Cambia cada carácter de la tabla por su entidad (el retorno de carro por "<br>", el espacio
// por "&nbsp;"); el ampersand, el salto de línea y los demás caracteres pasan sin cambio.
QString Convertir_Texto_a_HTML(const QString &texto);
