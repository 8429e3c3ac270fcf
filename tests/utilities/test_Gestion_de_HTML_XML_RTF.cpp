// Paso de texto a HTML con la tabla de caracteres especiales.

#include "Gestion_de_HTML_XML_RTF.h"

#include "Qt_en_Pruebas.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {
// Each case pairs an input with its expected HTML: spaces become &nbsp;, \r\n becomes <br>
// followed by \n, a bare & is left as it is, and characters outside the table, such as Ω, ж or a
// tab, pass through unchanged.
TEST(Convertir_Texto_a_HTML, CambiaLosCaracteresDeLaTabla)
{
    struct caso {
        QString texto, html;
    };
    for (const caso &c :
         {caso{"", ""}, caso{"a < b & c > d", "a&nbsp;&lt;&nbsp;b&nbsp;&&nbsp;c&nbsp;&gt;&nbsp;d"},
          caso{"uno\r\ndos", "uno<br>\ndos"},
          caso{"\"Año\" ÷ 2", "&quot;A&ntilde;o&quot;&nbsp;&divide;&nbsp;2"},
          caso{"₫•€™ÿßÆ", "&dong;&bull;&euro;&trade;&yuml;&szlig;&AElig;"},
          caso{
              "¡¿©®°±µ¶·¸º»«¬",
              "&iexcl;&iquest;&copy;&reg;&deg;&plusmn;&micro;&para;&middot;&cedil;&ordm;&raquo;&laquo;&not;"},
          caso{"Ωж\t", "Ωж\t"}}) {
        EXPECT_EQ(Convertir_Texto_a_HTML(c.texto), c.html);
    }
}

// Each table entry converted on its own must give its own substitute, and collecting the
// characters in a set proves that no entry repeats one, since the set must reach the declared
// count.
TEST(Convertir_Texto_a_HTML, LaTablaTiene89CaracteresDistintos)
{
    QSet<QChar> caracteres;
    for (const auto &entrada : _CARACTERES_ESPECIALES_HTML) {
        caracteres.insert(entrada.caracter);
        EXPECT_EQ(Convertir_Texto_a_HTML(QString(entrada.caracter)), QLatin1String(entrada.sustituto));
    }
    EXPECT_EQ(caracteres.size(), _NUMERO_CARACTERES_ESPECIALES_HTML);
}
} // namespace
