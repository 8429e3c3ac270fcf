#pragma once
// La ventana de anuncios: una ventana pequeña sin borde, siempre encima, que entra en la
// pantalla junto a la barra de tareas con la imagen del anuncio vigente, como mucho una vez al
// día. La imagen abre su enlace (solo http, https y mailto) al pulsarla.
//
// Lo que conecta el programa: el programador de actualizaciones le entrega cada anuncio recibido
// con Asignar_Anuncio.

#include "Logica_Anuncios.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class F_Anuncios;
}
class TF_Consultas_BD;

// Lo que la ventana toma del sistema; lo que quede sin poner toma el del sistema.
struct tipo_entorno_anuncios {
    std::function<QDateTime()> reloj;                               // momento actual
    std::function<QSize()> pantalla;                                // tamaño de la pantalla principal
    std::function<tipo_posicion_barra_de_tareas()> barra_de_tareas; // Posicion_Barra_de_Tareas
    std::function<bool(const QString &)> abrir_enlace;              // Abrir_Enlace
};

class TF_Anuncios : public QWidget {
    Q_OBJECT
public:
    explicit TF_Anuncios(TF_Consultas_BD &consultas, QWidget *padre = nullptr,
                         tipo_entorno_anuncios entorno = {});
    ~TF_Anuncios() override;

    // Un anuncio recién recibido; la ventana guarda su propia copia.
    void Asignar_Anuncio(const tipo_al_anuncios &anuncio);
    // Muestra el anuncio entrando en pantalla; false si no se ha podido (imagen ilegible).
    bool Mostrar_Anuncio(const tipo_al_anuncios &anuncio);

    // Manejadores (las pruebas los llaman directamente).
    void T_Mostrar_AnuncioTimer();
    void T_Mover_AnuncioTimer();
    void I_AvisoClick();
    void B_SalirClick();

    QTimer &T_Mostrar_Anuncio() { return t_mostrar; }
    QTimer &T_Mover_Anuncio() { return t_mover; }
    const tipo_logica_anuncios &Logica() const { return *logica; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Aplicar_Temporizadores();
    QSize Pantalla() const;

    std::unique_ptr<Ui::F_Anuncios> ui;
    tipo_entorno_anuncios entorno;
    QTimer t_mostrar;
    QTimer t_mover;
    unsigned arranques_mostrar = 0;
    unsigned arranques_mover = 0;
    std::unique_ptr<tipo_logica_anuncios> logica;
};
