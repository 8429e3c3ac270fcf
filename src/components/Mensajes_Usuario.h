#pragma once
// Cuadros de mensaje de las ventanas. Todos pasan por aquí, de modo que las pruebas pueden
// contestarlos o anotarlos sin que aparezca ningún cuadro modal.

#include <QString>

#include <functional>

class QWidget;

// Muestra `texto` en un cuadro de información con el botón "Aceptar", centrado sobre `padre`
// (o en la pantalla si no hay padre), y espera a que se cierre.
void Mostrar_Mensaje(const QString &texto, QWidget *padre = nullptr);

// Muestra `texto` en un cuadro de aviso con el botón "Aceptar", centrado en la pantalla, y no
// espera: el programa sigue atendiendo todo mientras el cuadro está a la vista. El cuadro se
// cierra con "Aceptar" o, si sigue abierto, cuando se destruye `dueño`.
void Mostrar_Aviso(const QString &texto, QWidget *dueño);

// Como Mostrar_Aviso, con el icono de error crítico; `visto` se llama cuando el usuario lo cierra.
void Mostrar_Aviso_Critico(const QString &texto, QWidget *dueño, const std::function<void()> &visto);

// Como Mostrar_Mensaje, con el icono de error crítico.
void Mostrar_Error(const QString &texto, QWidget *padre = nullptr);

// Pregunta `texto` con los botones "Sí" y "No"; true si se contesta "Sí".
bool Preguntar_Si_No(const QString &texto, QWidget *padre = nullptr);

// Para pruebas: mientras haya contestador, ningún cuadro aparece; recibe el texto y si es una
// pregunta, y su resultado es la respuesta ("Sí" = true). Sin argumento, vuelven los cuadros.
using tipo_contestador_mensajes = std::function<bool(const QString &texto, bool es_pregunta)>;
void Fijar_Contestador_Mensajes(tipo_contestador_mensajes contestador = {});
