-- Esquema de la base de datos local de Orvalis PC (versión 1 del esquema).
-- Lo ejecuta orvalis-instalar sobre una base recién creada con el juego de caracteres
-- UTF8 por defecto. Las longitudes de los VARCHAR se cuentan en caracteres; el programa
-- las lee del catálogo al arrancar.

CREATE TABLE Configuraciones (
  id_configuracion INTEGER NOT NULL,
  denominacion VARCHAR(60),
  valor VARCHAR(500),
  crc BIGINT,
  CONSTRAINT PK_CONFIGURACIONES PRIMARY KEY (id_configuracion)
);
CREATE INDEX IX_CONFIGURACIONES_DENOMINACION ON Configuraciones (denominacion);

CREATE TABLE Imagenes_alertas (
  id_imagen_alertas INTEGER NOT NULL,
  nombre VARCHAR(60),
  imagen BLOB SUB_TYPE 0,
  crc BIGINT,
  CONSTRAINT PK_IMAGENES_ALERTAS PRIMARY KEY (id_imagen_alertas)
);

CREATE TABLE AL_Moviles_a_Llamar (
  id_movil_a_llamar INTEGER NOT NULL,
  propietario VARCHAR(100),
  movil VARCHAR(30),
  acepta_alertas SMALLINT,
  activado INTEGER,
  crc BIGINT,
  CONSTRAINT PK_AL_MOVILES_A_LLAMAR PRIMARY KEY (id_movil_a_llamar)
);

CREATE TABLE AL_Alertas (
  id_alerta INTEGER NOT NULL,
  nombre VARCHAR(150),
  direccion VARCHAR(250),
  fecha_hora_c_U_alerta BIGINT,
  fecha_hora_c_L_alerta BIGINT,
  fecha_hora_s_U_alerta BIGINT,
  fecha_hora_c_U_alerta_e BIGINT,
  estado_alerta SMALLINT,
  resultado_alerta INTEGER,
  crc BIGINT,
  CONSTRAINT PK_AL_ALERTAS PRIMARY KEY (id_alerta)
);

CREATE TABLE AL_LDAlertas (
  id_ldalerta INTEGER NOT NULL,
  id_alerta INTEGER,
  propietario VARCHAR(100),
  movil VARCHAR(30),
  fecha_hora_entrega_U BIGINT,
  estado_ldalerta SMALLINT,
  crc BIGINT,
  CONSTRAINT PK_AL_LDALERTAS PRIMARY KEY (id_ldalerta)
);
CREATE INDEX IX_AL_LDALERTAS_ALERTA ON AL_LDAlertas (id_alerta);

CREATE TABLE AL_Versiones (
  id_version INTEGER NOT NULL,
  BBDD INTEGER,
  ejecutable INTEGER,
  fecha_hora_U BIGINT,
  crc BIGINT,
  CONSTRAINT PK_AL_VERSIONES PRIMARY KEY (id_version)
);

CREATE TABLE AL_Anuncios (
  id_anuncio INTEGER NOT NULL,
  fecha_inicio_U BIGINT,
  fecha_fin_U BIGINT,
  tipo SMALLINT,
  numero SMALLINT,
  tiempo INTEGER,
  http VARCHAR(500),
  imagen BLOB SUB_TYPE 0,
  crc BIGINT,
  CONSTRAINT PK_AL_ANUNCIOS PRIMARY KEY (id_anuncio)
);

CREATE GENERATOR GEN_ID_CONFIGURACION;
CREATE GENERATOR GEN_ID_IMAGEN_ALERTAS;
CREATE GENERATOR GEN_ID_MOVIL_A_LLAMAR;
CREATE GENERATOR GEN_ID_ALERTA;
CREATE GENERATOR GEN_ID_LDALERTA;
CREATE GENERATOR GEN_ID_VERSION;
CREATE GENERATOR GEN_ID_ANUNCIO_ALERTA;
