#pragma once
// Módulo de base de datos: abre la base al arrancar y ofrece una operación por cada
// pregunta que el programa hace a una tabla. Solo se usa desde el hilo principal.

#include "Gestion_de_Bases_de_Datos.h"
#include "tipos_BD_alertas.h"

#include "Ajustes_Instalacion.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Un logotipo de las ventanas: sus bytes se leen al arrancar y la imagen se decodifica la
// primera vez que una ventana la pide (vacía si falta o no se puede leer).
class tipo_logotipo {
public:
    void Asignar(tipo_objeto_binario datos);
    const QImage &Imagen() const;

private:
    tipo_objeto_binario bytes;
    mutable std::optional<QImage> imagen;
};

// Logotipos que muestran las ventanas: logo[1] es LOGO01 y logo[2] LOGO02.
struct tipo_configuracion_alertas {
    std::array<tipo_logotipo, 3> logo;
};
extern tipo_configuracion_alertas vg_configuracion_alertas;

class TF_Consultas_BD {
public:
    explicit TF_Consultas_BD(const QString &nombre_conexion = QStringLiteral("orvalis"));
    ~TF_Consultas_BD();
    TF_Consultas_BD(const TF_Consultas_BD &) = delete;
    TF_Consultas_BD &operator=(const TF_Consultas_BD &) = delete;

    // Primer paso del arranque (Arranque_BD): descriptores, apertura, longitudes de texto y
    // comprobación de que la base admite escrituras. Si la base no se puede abrir o usar, false
    // y `error` con un texto para el usuario que nombra el fichero y el motivo.
    bool Abrir(const tipo_ajustes_instalacion &ajustes, QString &error);
    // Lee los logotipos LOGO01 y LOGO02 en vg_configuracion_alertas.
    void Cargar_Logotipos();

    // La conexión, para las ventanas que hacen consultas propias sobre ella.
    tipo_conexion_bd &Conexion() { return UC_Alertas; }
    // La consulta del módulo, para los pasos de conversión del esquema.
    tipo_consulta_bd &Consulta() { return Q_Consulta; }
    // La apertura falló porque otro proceso tiene la base abierta.
    bool Base_en_Uso() const { return UC_Alertas.En_Uso(); }

    // Tras cada escritura de estas operaciones, con su resultado: la consola vigila así que la
    // base siga guardando.
    std::function<void(bool correcta)> Escritura_Terminada;

    // Configuraciones
    tipo_configuraciones Consulta_T_Configuraciones(std::int32_t id_configuracion);
    tipo_configuraciones Consulta_T_Configuraciones(const QString &denominacion);
    // La misma lectura, diciendo si hubo fila, no la hubo o la lectura falló.
    tipo_lectura Consulta_T_Configuraciones(const QString &denominacion, tipo_configuraciones &configuracion);
    bool Insertar_T_Configuraciones(tipo_configuraciones &configuracion, bool hacer_commit);
    bool Eliminar_T_Configuraciones(std::int32_t id_configuracion, bool hacer_commit);

    // Imagenes_alertas
    tipo_imagenes_alertas Consulta_T_Imagenes_Alertas(std::int32_t id_imagen_alertas);
    tipo_imagenes_alertas Consulta_T_Imagenes_Alertas(const QString &nombre);
    bool Insertar_T_Imagenes_Alertas(tipo_imagenes_alertas &imagen_alertas, bool hacer_commit);

    // AL_Moviles_a_Llamar
    tipo_al_moviles_a_llamar Consulta_T_AL_Moviles_a_Llamar(std::int32_t id_movil_a_llamar);
    tipo_al_moviles_a_llamar Consulta_T_AL_Moviles_a_Llamar(const QString &numero_movil);
    tipo_lectura Consulta_T_AL_Moviles_a_Llamar(const QString &numero_movil,
                                                tipo_al_moviles_a_llamar &movil_a_llamar);
    bool Insertar_T_AL_Moviles_a_Llamar(tipo_al_moviles_a_llamar &movil_a_llamar, bool hacer_commit);
    bool Eliminar_T_AL_Moviles_a_Llamar(std::int32_t id_movil_a_llamar, bool hacer_commit);
    bool Eliminar_T_AL_Moviles_a_Llamar(bool hacer_commit);
    // Los destinatarios de una alerta real: las filas con "Enviamos alerta" (activado 1) que
    // pasan su comprobación, por clave. Se guardan en memoria ya comprobados y se vuelven a leer
    // tras cada cambio de la tabla (que solo cambia con las operaciones de este módulo): enseguida
    // si el cambio se ha confirmado, y si no, en la siguiente petición, que confirma lo pendiente.
    // Una lectura fallida deja la última lista leída bien y se repite en la siguiente petición.
    const std::vector<tipo_al_moviles_a_llamar> &Destinatarios_Alerta();
    // Cuántas veces ha cambiado la tabla con las operaciones de este módulo: quien guarda en
    // memoria algo sacado de ella sabe así si sigue al día.
    std::uint64_t Cambios_Moviles() const { return cambios_moviles; }

    // AL_Alertas
    tipo_al_alertas Consulta_T_AL_Alertas(std::int32_t id_alerta);
    // Mayor id_alerta + 1; 1 con la tabla vacía.
    std::int32_t Consulta_Nuevo_Id_Alertas_Enviadas();
    bool Insertar_T_AL_Alertas(tipo_al_alertas &alerta, bool hacer_commit);
    bool Eliminar_T_AL_Alertas(bool hacer_commit);

    // AL_LDAlertas
    tipo_al_ldalertas Consulta_T_AL_LDAlertas(std::int32_t id_alerta, const QString &numero_movil);
    bool Insertar_T_AL_LDAlertas(tipo_al_ldalertas &ldalerta, bool hacer_commit);
    bool Eliminar_T_AL_LDAlertas(bool hacer_commit);

    // Una alerta nueva y sus filas de entrega en una sola transacción: o quedan todas o
    // ninguna. La alerta lleva la clave que ya tiene (una reservada) o, con clave 0, una del
    // generador; es una fila nueva: si su clave ya existe, falla sin tocar la otra. Las claves
    // nuevas quedan en los registros; si falla, la alerta conserva la suya y las entregas
    // vuelven a 0.
    bool Insertar_T_AL_Alertas_con_LDAlertas(tipo_al_alertas &alerta,
                                             std::vector<tipo_al_ldalertas> &ldalertas);
    // Otra vez una alerta cuya escritura se dio por fallida: su confirmación pudo llegar a la
    // base sin que llegara la respuesta (una conexión con el servidor cortada en medio). Si la
    // alerta ya está, con su clave y su momento, quedó entera con sus entregas y solo se escribe
    // su fila; si no, se guarda como nueva, como Insertar_T_AL_Alertas_con_LDAlertas.
    bool Volver_a_Guardar_T_AL_Alertas_con_LDAlertas(tipo_al_alertas &alerta,
                                                     std::vector<tipo_al_ldalertas> &ldalertas);
    // Deja lista la próxima alerta: sus sentencias preparadas, claves de entrega reservadas para
    // `entregas` filas y los destinatarios leídos. Lo que falle se hará al guardarla.
    void Preparar_Alerta(std::int32_t entregas);
    // Reserva una clave de alerta del generador (sin escribir ninguna fila); nada si no se puede.
    std::optional<std::int32_t> Reservar_Id_Alerta();
    // Deja reservadas del generador, en su propia transacción, al menos `numero` claves de
    // entrega para las próximas alertas, que las toman antes de pedir al generador: así la
    // confirmación de la alerta no escribe la página del generador.
    bool Reservar_Ids_LDAlertas(std::int32_t numero);
    // Re-registro: vacía el histórico de alertas y lleva el generador de alertas hasta
    // `id_alerta_maximo` si está por debajo. Las alertas que nunca llegaron al servidor (estado
    // -1) no se pierden: vuelven a escribirse, con sus filas de entrega, con claves nuevas de
    // esa numeración; `movidas` recibe cada clave vieja con su nueva. Sin confirmar.
    bool Vaciar_Alertas_para_Nueva_Numeracion(std::int32_t id_alerta_maximo,
                                              QList<QPair<std::int32_t, std::int32_t>> &movidas);

    // AL_Versiones
    tipo_al_versiones Consulta_T_AL_Versiones(std::int32_t id_version);
    // La de mayor fecha_hora_U y, a igualdad, mayor id_version.
    tipo_al_versiones Consulta_T_AL_Versiones_Ultima();
    tipo_lectura Consulta_T_AL_Versiones_Ultima(tipo_al_versiones &al_version);
    bool Insertar_T_AL_Versiones(tipo_al_versiones &al_version, bool hacer_commit);

    // AL_Anuncios
    tipo_al_anuncios Consulta_T_AL_Anuncios(std::int32_t id_anuncio);
    tipo_al_anuncios Consulta_T_AL_Anuncios_Ultimo_Anuncio(std::int16_t tipo);
    // El anuncio de ese tipo que toca mostrar ahora (el tipo 0 limitado por sus fechas).
    tipo_al_anuncios Consulta_T_AL_Anuncios_Anuncio(std::int16_t tipo);
    bool Insertar_T_AL_Anuncios(tipo_al_anuncios &anuncio, bool hacer_commit);

    // Generadores: el siguiente valor que dé será nuevo_valor + 1, o el que ya iba a dar si es
    // mayor: un generador nunca vuelve atrás (daría claves ya usadas).
    bool Actualizar_Generador(std::int16_t id_tabla, std::int64_t nuevo_valor, bool hacer_commit);

private:
    template <class R> R Por_Clave(std::int32_t clave);
    template <class R>
    tipo_lectura Primera_Fila(const QString &sql, const QVariantList &valores, R &registro);
    template <class R> R Primera_Fila(const QString &sql, const QVariantList &valores);
    bool Escribir(std::int16_t tabla, const tipo_campos_registro &campos, bool hacer_commit);
    bool Borrar_Todo(std::int16_t tabla, bool hacer_commit);
    bool Anotar_Escritura(bool correcta);
    // Tras escribir en AL_Moviles_a_Llamar; `confirmado` si el cambio ya está confirmado.
    void Moviles_Cambiados(bool confirmado);
    void Leer_Destinatarios();

    tipo_conexion_bd UC_Alertas;
    tipo_consulta_bd Q_Consulta;

    std::vector<tipo_al_moviles_a_llamar> destinatarios;
    bool destinatarios_al_dia = false;
    std::uint64_t cambios_moviles = 0;
    QByteArray destinatarios_añadido; // la generación de la suma con que se comprobaron
    // Claves de entrega reservadas: de `siguiente` a `ultima`.
    std::int64_t ldalerta_siguiente = 1, ldalerta_ultima = 0;
};
