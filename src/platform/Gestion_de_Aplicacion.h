#pragma once
// El programa frente al sistema: arrancar otro programa, una sola copia en marcha por usuario
// y los mensajes entre la copia que arranca y la que ya estaba.

#include <QString>

// --- Arrancar un programa ---

// Arranca `camino` + `nombre_aplicacion` con los `argumentos` (separados como en una línea de
// órdenes, con comillas; sin pasar por ningún intérprete), desligado de este proceso: otra
// sesión, ningún descriptor heredado salvo la salida normal y la de errores, la entrada desde
// /dev/null, el entorno y la carpeta de trabajo de este proceso. Con `oculto`, el programa
// nuevo no muestra su primera ventana (Primera_Ventana_Oculta). Devuelve si llegó a arrancar;
// con `proceso`, deja en él el número de proceso del programa arrancado.
bool Ejecutar_Aplicacion(const QString &camino, const QString &nombre_aplicacion, const QString &argumentos,
                         bool oculto, qint64 *proceso = nullptr);

// Si el proceso `proceso` sigue en marcha (uno que ha terminado y nadie ha recogido, no).
bool Proceso_en_Marcha(qint64 proceso);

// Mata el proceso `proceso` (SIGKILL) y espera hasta `espera` ms a que deje de estar en marcha;
// devuelve si ha dejado de estarlo.
bool Matar_Proceso(qint64 proceso, int espera);

// Si a este proceso lo arrancaron con la primera ventana oculta. Solo responde la primera vez;
// el aviso no pasa a los programas que este arranque.
bool Primera_Ventana_Oculta();

// --- Una sola copia ---

// Descriptor del cerrojo de una sola copia que el proceso guarda; 0 es ninguno.
using tipo_handle_mutex = qintptr;

// Toma el cerrojo `MutexName` de este usuario (en su carpeta privada, la del canal: las copias
// de otros usuarios no cuentan). Devuelve true cuando otra copia de este usuario lo tiene. Si
// no, devuelve false y, con `KeepMutex`, deja en `handle` el cerrojo, que se suelta al terminar
// el proceso (también si muere) o con Cerrar_Mutex; sin `KeepMutex` lo suelta en el acto.
bool Se_Esta_Ejecutando_el_Programa(const QString &MutexName, bool KeepMutex, tipo_handle_mutex &handle);

// Suelta el cerrojo guardado (antes de arrancar la copia que reemplaza a esta) y deja `handle` en 0.
void Cerrar_Mutex(tipo_handle_mutex &handle);

// --- Mensajes a la copia que ya está en marcha ---

// Una ventana de una copia del programa del mismo usuario; vacía es la ventana 0.
struct tipo_handle_ventana {
    QString canal;
    bool es_nula() const { return canal.isEmpty(); }
};

// Hace que Handle_de_Ventana encuentre este proceso por `nombre_ventana` y que los mensajes
// que le manden lleguen como tipo_mensaje_aplicacion al filtro de la aplicación. Solo
// aceptan mensajes de procesos del mismo usuario. La llama quien tiene el cerrojo de una sola
// copia, que es dueño del nombre: el canal de otra copia que encuentre (una que se cierra) se
// reemplaza. Devuelve si quedó escuchando.
bool Publicar_Ventana(const QString &nombre_ventana);

// Deja de escuchar y quita el canal: ninguna otra copia encuentra ya este proceso.
void Retirar_Ventana();

// La ventana publicada con ese nombre por otra copia del mismo usuario que ya escucha; si no
// hay ninguna, la ventana 0.
tipo_handle_ventana Handle_de_Ventana(const QString &nombre_ventana);

// Deja el mensaje en la cola de la ventana sin esperar a que se trate. Con la ventana 0 no
// envía nada y devuelve false; también devuelve false si la ventana ya no escucha.
bool Enviar_Mensaje_a_Aplicacion(const tipo_handle_ventana &handle, unsigned id_mensaje, quint64 wParam,
                                 qint64 lParam);

// Lo que contestó la otra copia a un mensaje.
struct tipo_respuesta_mensaje {
    int codigo = 0;
    QString texto;
};

// Envía el mensaje y espera hasta `espera` ms la respuesta de la copia que lo trata
// (tipo_mensaje_aplicacion::Responder). false con la ventana 0, si la ventana ya no escucha o
// si no contesta a tiempo.
bool Enviar_Mensaje_y_Esperar_Respuesta(const tipo_handle_ventana &handle, unsigned id_mensaje,
                                        quint64 wParam, qint64 lParam, int espera,
                                        tipo_respuesta_mensaje &respuesta);
