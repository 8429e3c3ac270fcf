#pragma once
// Decisiones del teclado de letras sin toolkit: la disposición de las teclas, qué teclas
// pueden llevar todavía a un valor de la columna de orden y cuándo se lanza la búsqueda.

#include <QChar>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>

class tipo_rejilla;

inline constexpr int _TAMAÑO_BOTON = 35;
inline constexpr int _TAMAÑO_BOTON_MAS_MARGEN = 40;
inline constexpr int _FILAS_TECLADO = 4;
inline constexpr int _COLUMNAS_TECLADO = 10;
inline constexpr quint8 _SIN_TECLA = 255;
// Con tantos candidatos o menos se busca sin esperar a ENTER.
inline constexpr int _CANDIDATOS_PARA_BUSCAR = 5;
extern const quint8 _TECLADO[_FILAS_TECLADO * _COLUMNAS_TECLADO];

// Esquina superior izquierda de la tecla en `posicion` (0..39, contando los huecos).
QPoint Posicion_Tecla(int posicion);

// ¿Tiene el teclado una tecla para este carácter?
bool Hay_Tecla(QChar caracter);

class tipo_teclado_letras {
public:
    QString tecleado; // el texto de L_Tecleado

    // Vacía lo tecleado y prepara las teclas de la primera letra; true si hay algún candidato.
    bool Preparar(const tipo_rejilla &rejilla);
    // Habilita las teclas que pueden seguir en `posicion_letra` (desde 1) y devuelve cuántos
    // valores distintos quedan.
    int Preparar_Columna(const tipo_rejilla &rejilla, int posicion_letra);
    // Añade una letra, cifra o espacio; true si quedan pocos candidatos y hay que pulsar ENTER.
    bool Añadir(const tipo_rejilla &rejilla, QChar caracter);
    // ENTER: avisa con OnClickLetra y busca lo tecleado en la columna de orden.
    void Confirmar(tipo_rejilla &rejilla, QObject *boton_enter) const;

    bool Habilitada(QChar caracter) const;

private:
    std::array<bool, 'Z' - '0' + 1> habilitadas{};
};
