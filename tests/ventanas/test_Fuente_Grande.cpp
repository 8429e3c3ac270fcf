// Ningún texto de ninguna ventana queda cortado, ni con la letra del sistema ni con una letra
// de 13 puntos para toda la aplicación (el "texto grande" de un escritorio). Sin pantalla
// (offscreen), sobre una instalación de prueba.
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"
#include "Textos_Cortados.h"
#include "Ventanas_Ejemplo.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string Describir(const std::vector<tipo_texto_cortado> &cortados)
{
    std::string texto;
    for (const tipo_texto_cortado &c : cortados)
        texto += QStringLiteral("  %1 \"%2\": pide %3×%4, tiene %5×%6\n")
                     .arg(c.control, c.texto)
                     .arg(c.ancho_necesario)
                     .arg(c.alto_necesario)
                     .arg(c.ancho_disponible)
                     .arg(c.alto_disponible)
                     .toStdString();
    return texto;
}

TEST(Textos_De_Las_Ventanas, Caben_Con_La_Letra_Del_Sistema_Y_Con_Letra_De_13_Puntos)
{
    const QFont del_sistema = QApplication::font();
    QFont grande = del_sistema;
    grande.setPointSize(13);
    for (const QFont &letra : {del_sistema, grande}) {
        QApplication::setFont(letra);
        tipo_ventanas_ejemplo ejemplo;
        QString error;
        ASSERT_TRUE(ejemplo.Preparar(error)) << error.toStdString();
        const std::vector<tipo_ventana_ejemplo> ventanas = ejemplo.Crear();
        EXPECT_EQ(ventanas.size(), 8u);
        for (const tipo_ventana_ejemplo &v : ventanas) {
            const std::vector<tipo_texto_cortado> cortados = Textos_Cortados(*v.ventana);
            EXPECT_TRUE(cortados.empty())
                << v.nombre.toStdString() << " con letra de " << letra.pointSize() << " puntos:\n"
                << Describir(cortados);
        }
    }
    QApplication::setFont(del_sistema);
}

// La comprobación ve un texto cortado: una etiqueta, un botón y una columna de rejilla más
// estrechos que su texto, y una etiqueta que se sale de la ventana.
TEST(Textos_De_Las_Ventanas, Una_Etiqueta_O_Un_Boton_Estrechos_Se_Ven_Cortados)
{
    QWidget ventana;
    ventana.resize(400, 200);
    QLabel cabe(QStringLiteral("Propietario"), &ventana);
    cabe.setObjectName(QStringLiteral("L_Cabe"));
    cabe.setGeometry(10, 10, 200, 30);
    QLabel estrecha(QStringLiteral("Celulares a los que se enviarán las alertas."), &ventana);
    estrecha.setObjectName(QStringLiteral("L_Estrecha"));
    estrecha.setGeometry(10, 50, 60, 30);
    QPushButton boton(QStringLiteral("No Insertar"), &ventana);
    boton.setObjectName(QStringLiteral("B_Estrecho"));
    boton.setGeometry(10, 90, 30, 30);
    QLabel fuera(QStringLiteral("Nuevo"), &ventana);
    fuera.setObjectName(QStringLiteral("L_Fuera"));
    fuera.setGeometry(380, 150, 100, 30); // su mitad queda fuera de la ventana
    TStringGridAvanzado rejilla(&ventana, 2, 2);
    rejilla.setObjectName(QStringLiteral("SG_Estrecha"));
    rejilla.setGeometry(200, 10, 190, 80);
    rejilla.Set_ColWidths(1, 40);
    rejilla.Set_Cells(1, 1, QStringLiteral("Sin permiso de entrega"));
    ventana.show();
    Asentar(ventana);
    std::vector<std::string> nombres;
    for (const tipo_texto_cortado &c : Textos_Cortados(ventana))
        nombres.push_back(c.control.toStdString());
    std::sort(nombres.begin(), nombres.end());
    EXPECT_EQ(nombres, (std::vector<std::string>{"B_Estrecho", "L_Estrecha", "L_Fuera", "SG_Estrecha[1,1]"}));
}

} // namespace
