/*
 * Builds an on-screen keyboard panel for a grid: one colored button per filled slot of the
 * _TECLADO layout, plus Enter and Space buttons and a label showing what has been typed. Each
 * click goes through Boton_Click, which passes the character to the teclado logic object.
 * Aplicar_Estados then enables only the keys the logic still allows and copies its typed text to
 * the label. Preparar or Preparar_Columna loads the grid into the logic first. Preparar also
 * places the panel to the right of the grid widget and raises it. Enter hides the panel and asks
 * the logic to confirm against the grid.
 */
#include "Panel_Letras.h"

#include "Aspecto_Paneles.h"
#include "Boton_Color.h"
#include "Gestion_de_Controles2.h"
#include "Letra_Ventanas.h"

#include <QLabel>

TPanel_Letras::TPanel_Letras(tipo_rejilla *rejilla_asociada, QWidget *widget_rejilla_asociada, QWidget *padre)
    : QFrame(padre), rejilla(rejilla_asociada), widget_rejilla(widget_rejilla_asociada)
{
    Preparar_Panel(this, QSize(423, 233));

    // Every layout slot is visited, and the slot index alone gives the key's place through
    // Posicion_Tecla, so _SIN_TECLA slots leave gaps in the layout.
    for (int posicion = 0; posicion < _FILAS_TECLADO * _COLUMNAS_TECLADO; ++posicion) {
        if (_TECLADO[posicion] == _SIN_TECLA)
            continue;
        const QChar caracter = QLatin1Char(char(_TECLADO[posicion]));
        auto *boton = new TBoton_Color(this);
        // The name matters: Boton_Click reads the key's character back from index 6 of "Boton_X",
        // so changing this prefix breaks key input.
        boton->setObjectName(QStringLiteral("Boton_") + caracter);
        boton->setGeometry(QRect(Posicion_Tecla(posicion), QSize(_TAMAÑO_BOTON, _TAMAÑO_BOTON)));
        Preparar_Boton_Teclado(boton, QString(caracter), 14);
        // The lambda captures the button, so Boton_Click gets its sender without
        // QObject::sender().
        connect(boton, &QPushButton::clicked, this, [this, boton] { Boton_Click(boton); });
        // Only letter and digit keys go into this map; Enter and Space are not in it, so
        // Aplicar_Estados never disables them and Tecla never returns them.
        botones[caracter.unicode()] = boton;
    }
    boton_enter = new TBoton_Color(this);
    boton_enter->setObjectName(QStringLiteral("Boton_Enter"));
    boton_enter->setGeometry(343, 153, 75, 35);
    Preparar_Boton_Teclado(boton_enter, QStringLiteral("ENTER"), 12);
    connect(boton_enter, &QPushButton::clicked, this, [this] { Boton_Click(boton_enter); });
    boton_espacio = new TBoton_Color(this);
    boton_espacio->setObjectName(QStringLiteral("Boton_Espacio"));
    boton_espacio->setGeometry(103, 193, 235, 35);
    // The Space button has no caption; Boton_Click tells it apart by pointer, not by name.
    Preparar_Boton_Teclado(boton_espacio, QString(), 12);
    connect(boton_espacio, &QPushButton::clicked, this, [this] { Boton_Click(boton_espacio); });

    L_Tecleado = new QLabel(this);
    L_Tecleado->setObjectName(QStringLiteral("L_Tecleado"));
    L_Tecleado->setGeometry(4, 4, 240, 24);
    L_Tecleado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Tecleado->setAutoFillBackground(true);
    QPalette paleta_etiqueta = L_Tecleado->palette();
    paleta_etiqueta.setColor(QPalette::Window, Qt::white);
    paleta_etiqueta.setColor(QPalette::WindowText, Qt::black);
    L_Tecleado->setPalette(paleta_etiqueta);
    L_Tecleado->setFont(QFont(QStringLiteral("Arial")));
    L_Tecleado->setProperty("puntos_letra", 16);
    // Las teclas, sus letras y el panel crecen con la letra de la aplicación.
    Seguir_Letra_Aplicacion(*this);
    hide();
}

// Returns nullptr for any character that has no key in the layout.
TBoton_Color *TPanel_Letras::Tecla(QChar caracter) const
{
    const auto encontrada = botones.find(caracter.unicode());
    return encontrada == botones.end() ? nullptr : encontrada->second;
}

void TPanel_Letras::Aplicar_Estados()
{
    for (const auto &[caracter, boton] : botones)
        boton->setEnabled(teclado.Habilitada(QChar(caracter)));
    L_Tecleado->setText(teclado.tecleado);
}

int TPanel_Letras::Preparar_Columna(int posicion_letra)
{
    const int candidatos = teclado.Preparar_Columna(*rejilla, posicion_letra);
    Aplicar_Estados();
    return candidatos;
}

bool TPanel_Letras::Preparar()
{
    const bool hay = teclado.Preparar(*rejilla);
    Aplicar_Estados();
    Posicionar_Control(this, widget_rejilla, pvCentro, phDerecha);
    Meter_en_Pantalla(this, 0, 0, 0, 0);
    raise();
    return hay;
}

void TPanel_Letras::Boton_Click(QObject *Sender)
{
    // The panel is hidden before Confirmar runs, and Enter adds no character.
    if (Sender == boton_enter) {
        hide();
        teclado.Confirmar(*rejilla, boton_enter);
        return;
    }
    // Tecla de letra o cifra: su carácter es el séptimo de su nombre.
    const QChar caracter = Sender == boton_espacio ? QLatin1Char(' ') : Sender->objectName().at(6);
    const bool buscar = teclado.Añadir(*rejilla, caracter);
    Aplicar_Estados();
    // When Añadir reports that the typed prefix is enough, the call recurses as an Enter press,
    // which hides the panel and confirms.
    if (buscar)
        Boton_Click(boton_enter);
}
