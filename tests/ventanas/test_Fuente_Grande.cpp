// Ningún texto de ninguna ventana queda cortado, ni con la letra del sistema ni con una letra
// de 13 puntos para toda la aplicación (el "texto grande" de un escritorio), y todos crecen a la
// vez cuando cambia la letra de la aplicación. Sin pantalla (offscreen), sobre una instalación
// de prueba.
#include "Boton_Color.h"
#include "Letra_Ventanas.h"
#include "Lienzo_Qt.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"
#include "Textos_Cortados.h"
#include "Ventanas_Ejemplo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QFont Letra_de_Puntos(double puntos)
{
    QFont letra = QApplication::font();
    letra.setPointSizeF(puntos);
    return letra;
}

// Lo que mide cada texto de una ventana: los puntos de la letra de cada control con texto, de
// cada botón de color y de cada celda de las rejillas, y el alto de cada fila de las rejillas.
struct tipo_letras_ventana {
    std::map<QString, double> puntos;
    std::map<QString, int> altos_fila;
    std::map<QString, double> puntos_diseño; // de los controles con `puntos_letra`
};

void Medir_Rejilla(TStringGridAvanzado &rejilla, tipo_letras_ventana &letras)
{
    const tipo_medidor_qt medidor;
    for (int fila = 0; fila < rejilla.RowCount(); ++fila) {
        const QString nombre_fila = QStringLiteral("%1[fila %2]").arg(rejilla.objectName()).arg(fila);
        letras.altos_fila[nombre_fila] = rejilla.RowHeights(fila);
        for (int columna = 0; columna < rejilla.ColCount(); ++columna) {
            if (rejilla.ColWidths(columna) <= 0 || rejilla.Cells(columna, fila).isEmpty())
                continue;
            tipo_estado_celda estado;
            estado.fija = fila < rejilla.FixedRows() || columna < rejilla.FixedCols();
            const tipo_dibujo_celda d = rejilla.Dibujo_Celda(
                columna, fila, {0, 0, rejilla.ColWidths(columna), rejilla.RowHeights(fila)}, estado, medidor);
            letras.puntos[QStringLiteral("%1[%2,%3]").arg(rejilla.objectName()).arg(columna).arg(fila)] =
                Puntos_de_Letra(Fuente_Qt(d.fuente));
        }
    }
}

tipo_letras_ventana Medir_Letras(QWidget &ventana)
{
    tipo_letras_ventana letras;
    for (QWidget *control : ventana.findChildren<QWidget *>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        if (const QVariant puntos = control->property("puntos_letra"); puntos.isValid())
            letras.puntos_diseño[control->objectName()] = puntos.toDouble();
        if (auto *boton = qobject_cast<TBoton_Color *>(control))
            letras.puntos[control->objectName()] = Puntos_de_Letra(Fuente_Qt(boton->Font()));
        else if (auto *rejilla = qobject_cast<TStringGridAvanzado *>(control))
            Medir_Rejilla(*rejilla, letras);
        else if (auto *lista = qobject_cast<QComboBox *>(control))
            // La editable muestra su texto en su línea de texto.
            letras.puntos[control->objectName()] =
                Puntos_de_Letra(lista->lineEdit() ? lista->lineEdit()->font() : lista->font());
        else if (qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control) ||
                 qobject_cast<QGroupBox *>(control) || qobject_cast<QLineEdit *>(control) ||
                 qobject_cast<QPlainTextEdit *>(control))
            letras.puntos[control->objectName()] = Puntos_de_Letra(control->font());
    }
    return letras;
}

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
    for (const QFont &letra : {del_sistema, Letra_de_Puntos(13)}) {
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

// Al subir la letra de la aplicación con las ventanas a la vista, cada texto de cada ventana
// (etiquetas, botones, campos, botones de color y celdas de las rejillas) crece en la misma
// proporción, las filas de las rejillas con él, y queda como en una ventana abierta ya con esa
// letra. Cada caso nombra textos que la medida tiene que encontrar.
TEST(Textos_De_Las_Ventanas, Crecen_Todos_A_La_Vez_Con_La_Letra_De_La_Aplicacion)
{
    struct tipo_caso {
        const char *ventana;
        std::vector<const char *> textos;
    };
    const tipo_caso casos[] = {
        {"consola_moviles",
         {"L_Titulo", "L_Moviles", "B_Nuevo_Movil", "SG_Moviles_a_Llamar[1,0]", "SG_Moviles_a_Llamar[3,2]"}},
        {"historico", {"L_Cabecera", "B_Salir", "SG_Historico_Alertas[1,1]", "SG_Avisos_a_Moviles[1,0]"}},
        {"datos_cliente",
         {"L_Datos_Titulo", "LE_Nombre_Cliente", "CB_Impresora", "CB_Mostrar_Acuse", "B_Salir"}},
        {"registro", {"CB_Paises", "CB_Ciudades"}},
        {"entrada", {"B_Aceptar"}},
        {"anuncios", {"L_Titulo", "CB_No_Volver_a_Mostrar", "B_Salir"}},
    };
    const QFont del_sistema = QApplication::font();
    const double proporcion = 13.0 / Puntos_de_Letra(del_sistema);
    const double proporcion_medidas =
        (13.0 / _PUNTOS_DISEÑO) / std::max(1.0, Puntos_de_Letra(del_sistema) / _PUNTOS_DISEÑO);

    std::map<QString, tipo_letras_ventana> antes, despues, abiertas_con_13;
    {
        tipo_ventanas_ejemplo ejemplo;
        QString error;
        ASSERT_TRUE(ejemplo.Preparar(error)) << error.toStdString();
        const std::vector<tipo_ventana_ejemplo> ventanas = ejemplo.Crear();
        for (const tipo_ventana_ejemplo &v : ventanas)
            antes[v.nombre] = Medir_Letras(*v.ventana);
        QApplication::setFont(Letra_de_Puntos(13));
        for (const tipo_ventana_ejemplo &v : ventanas) {
            Asentar(*v.ventana);
            despues[v.nombre] = Medir_Letras(*v.ventana);
        }
    }
    {
        tipo_ventanas_ejemplo ejemplo;
        QString error;
        ASSERT_TRUE(ejemplo.Preparar(error)) << error.toStdString();
        for (const tipo_ventana_ejemplo &v : ejemplo.Crear())
            abiertas_con_13[v.nombre] = Medir_Letras(*v.ventana);
    }
    QApplication::setFont(del_sistema);

    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.ventana);
        const QString ventana = QString::fromLatin1(caso.ventana);
        const tipo_letras_ventana &a = antes[ventana], &d = despues[ventana], &n = abiertas_con_13[ventana];
        for (const char *texto : caso.textos)
            EXPECT_TRUE(a.puntos.contains(QString::fromLatin1(texto))) << texto;
        ASSERT_EQ(a.puntos.size(), d.puntos.size());
        for (const auto &[control, puntos] : a.puntos) {
            EXPECT_NEAR(d.puntos.at(control), puntos * proporcion, 0.01) << control.toStdString();
            EXPECT_NEAR(n.puntos.at(control), d.puntos.at(control), 0.01) << control.toStdString();
        }
        // Lo que se ve de un control con `puntos_letra` lleva esos puntos en proporción.
        for (const auto &[control, puntos] : a.puntos_diseño) {
            if (!d.puntos.contains(control))
                continue; // un marco o un panel: su letra la llevan sus hijos
            EXPECT_NEAR(d.puntos.at(control), puntos * 13.0 / _PUNTOS_DISEÑO, 0.01) << control.toStdString();
        }
        ASSERT_EQ(a.altos_fila.size(), d.altos_fila.size());
        for (const auto &[fila, alto] : a.altos_fila) {
            EXPECT_NEAR(d.altos_fila.at(fila), alto * proporcion_medidas, 1.0) << fila.toStdString();
            EXPECT_EQ(n.altos_fila.at(fila), d.altos_fila.at(fila)) << fila.toStdString();
        }
    }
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
