"""The workbench's database and SAP services of the business-service test server.

The service workbench's SQL helper sends its requests with the dataset "input"
(SQLSTMT, TBLNAME, SCHEMA_NAME, group) and the SQL's arguments as variables.
They run on SQLite (a database of its own, in memory) or, after a test named
a PostgreSQL server with POST /__pg (its port, user and password on three
lines), on that server until POST /__sqlite. Every ":name" of an SQL text is a bound parameter,
and table and schema names are checked against the catalog and only ever
bound, never put into SQL text. The SAP services answer a canned BW catalog.
"""
import ctypes
import json
import re
import sqlite3
import threading

DB_SETUP = [
    "CREATE TABLE wb_items(id INTEGER PRIMARY KEY, name VARCHAR(40), price NUMERIC(10,2), made DATE)",
    "INSERT INTO wb_items VALUES (1, 'bolt', 1.50, '2026-01-02'), (2, 'nut', 0.25, '2026-01-03'), "
    "(3, 'gear: large', 12.00, '2026-02-01')",
    "CREATE INDEX wb_items_name_made ON wb_items(name, made)",
    'CREATE TABLE wb_parts(code CHAR(8), item_id INTEGER, "part note" VARCHAR(20))',
]


class WorkbenchError(Exception):
    pass


# ---------------------------------------------------------------------------
# SQL text: ":name" markers to bound parameters
# ---------------------------------------------------------------------------

def sql_markers(sql):
    """The ":name" markers of an SQL text outside quotes and comments, as
    (start, end, name); "::" casts are no markers."""
    out = []
    i, n = 0, len(sql)
    while i < n:
        c = sql[i]
        if c in "'\"":
            j = sql.find(c, i + 1)
            i = n if j < 0 else j + 1
        elif sql.startswith("--", i):
            j = sql.find("\n", i)
            i = n if j < 0 else j
        elif sql.startswith("/*", i):
            j = sql.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif sql.startswith("::", i):
            i += 2
        elif c == ":":
            m = re.match(r"[A-Za-z0-9_]+", sql[i + 1:])
            if m:
                out.append((i, i + 1 + m.end(), m.group(0)))
                i += 1 + m.end()
            else:
                i += 1
        else:
            i += 1
    return out


def bound_value(variables, name):
    """The variable of a marker (names compared ignoring case); an empty
    variant is NULL."""
    types = getattr(variables, "types", {})
    for key, value in variables.items():
        if key.lower() == name.lower():
            if types.get(key, "string") in ("empty", "null"):
                return None
            return value
    raise WorkbenchError("No value for the argument :%s" % name)


def numbered_sql(sql, variables):
    """The text with $1..$n in place of the markers (one number per name,
    ignoring case) and their values."""
    parts, values, numbers, last = [], [], {}, 0
    for start, end, name in sql_markers(sql):
        parts.append(sql[last:start])
        if name.lower() not in numbers:
            values.append(bound_value(variables, name))
            numbers[name.lower()] = len(values)
        parts.append("$%d" % numbers[name.lower()])
        last = end
    parts.append(sql[last:])
    return "".join(parts), values


def named_values(sql, variables):
    return {name: bound_value(variables, name) for _, _, name in sql_markers(sql)}


def without_markers(sql):
    """A plan is asked without values: every marker stands for NULL."""
    parts, last = [], 0
    for start, end, _ in sql_markers(sql):
        parts.append(sql[last:start])
        parts.append("NULL")
        last = end
    parts.append(sql[last:])
    return "".join(parts)


# ---------------------------------------------------------------------------
# Databases
# ---------------------------------------------------------------------------

class SqliteDb:
    def __init__(self):
        self.lock = threading.Lock()
        self.db = sqlite3.connect(":memory:", check_same_thread=False)
        for s in DB_SETUP:
            self.db.execute(s)
        self.db.commit()

    def query(self, sql, params=()):
        with self.lock:
            try:
                cur = self.db.execute(sql, params)
                cols = [d[0] for d in (cur.description or [])]
                rows = cur.fetchall()
                self.db.commit()
            except sqlite3.Error as e:
                raise WorkbenchError(str(e))
        return cols, rows

    def run(self, sql, variables):
        return self.query(sql, named_values(sql, variables))

    def plan(self, sql):
        cols, rows = self.query("EXPLAIN QUERY PLAN " + without_markers(sql))
        level = {0: 0}
        out = []
        for node, parent, _, detail in rows:
            level[node] = level.get(parent, 0) + 1
            out.append((level[node], detail))
        return out

    def describe(self, sql):
        """The columns the statement returns: their names; SQLite keeps no
        types of a result, so each is a text of 255. The statement is taken
        as it is, its markers bound (as NULL); while it is made, only reading
        is allowed, so a statement that would change anything is refused
        before it runs, and no row is fetched."""
        reading = (sqlite3.SQLITE_SELECT, sqlite3.SQLITE_READ, sqlite3.SQLITE_FUNCTION,
                   getattr(sqlite3, "SQLITE_RECURSIVE", 33))

        def only_reading(action, *_):
            return sqlite3.SQLITE_OK if action in reading else sqlite3.SQLITE_DENY

        with self.lock:
            self.db.set_authorizer(only_reading)
            try:
                cur = self.db.execute(sql, {name: None for _, _, name in sql_markers(sql)})
                cols = [(d[0], "STRING", "255") for d in (cur.description or [])]
                cur.close()
            except sqlite3.Error as e:
                raise WorkbenchError(str(e))
            finally:
                self.db.set_authorizer(None)
                self.db.rollback()
            return cols

    def schemas(self):
        return ["main"]

    def tables(self, schema):
        return [r[0] for r in self.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")[1]]

    def columns(self, schema, table):
        out = []
        for _, name, decl, _, _, _ in self.query("SELECT * FROM pragma_table_info(?)", (table,))[1]:
            m = re.match(r"\s*([A-Za-z0-9 ]*?)\s*(?:\((\d+)[^)]*\))?\s*$", decl or "")
            out.append((name, (m.group(1) if m else decl).upper(), m.group(2) if m and m.group(2) else ""))
        return out

    def indexes(self, schema, table):
        out = []
        for index in [r[1] for r in self.query("SELECT * FROM pragma_index_list(?)", (table,))[1]]:
            for row in self.query("SELECT name FROM pragma_index_info(?)", (index,))[1]:
                out.append((row[0], index))
        return out


PG_TYPES = {"character varying": "VARCHAR", "character": "CHAR", "integer": "INTEGER", "bigint": "INTEGER",
            "smallint": "INTEGER", "numeric": "NUMBER", "date": "DATE", "bytea": "BLOB", "text": "LONG"}


# Result column types by their PostgreSQL type ids, as dataset column types.
PG_OIDS = {20: "INT", 21: "INT", 23: "INT", 1700: "DECIMAL", 700: "DECIMAL", 701: "DECIMAL", 1082: "DATE",
           17: "BLOB", 1042: "CHAR", 1043: "STRING", 25: "STRING"}


class PgDb:
    """PostgreSQL through libpq: every value a bound text parameter."""

    def __init__(self, port, user, password):
        self.lock = threading.Lock()
        self.plan_lock = threading.Lock()
        try:
            lib = ctypes.CDLL("libpq.so.5")
        except OSError as e:
            raise WorkbenchError("PostgreSQL: no libpq (%s)" % e)
        lib.PQconnectdbParams.restype = ctypes.c_void_p
        lib.PQconnectdbParams.argtypes = [ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_char_p), ctypes.c_int]
        lib.PQstatus.argtypes = [ctypes.c_void_p]
        lib.PQerrorMessage.restype = ctypes.c_char_p
        lib.PQerrorMessage.argtypes = [ctypes.c_void_p]
        lib.PQexecParams.restype = ctypes.c_void_p
        lib.PQexecParams.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p,
                                     ctypes.POINTER(ctypes.c_char_p), ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        for f in ("PQresultStatus", "PQntuples", "PQnfields", "PQclear"):
            getattr(lib, f).argtypes = [ctypes.c_void_p]
        lib.PQresultErrorMessage.restype = ctypes.c_char_p
        lib.PQresultErrorMessage.argtypes = [ctypes.c_void_p]
        lib.PQfname.restype = ctypes.c_char_p
        lib.PQfname.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.PQgetvalue.restype = ctypes.c_char_p
        lib.PQgetvalue.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.PQgetisnull.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.PQfinish.argtypes = [ctypes.c_void_p]
        lib.PQprepare.restype = ctypes.c_void_p
        lib.PQprepare.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
        lib.PQdescribePrepared.restype = ctypes.c_void_p
        lib.PQdescribePrepared.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        for f in ("PQftype", "PQfmod", "PQfsize"):
            getattr(lib, f).argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.PQftype.restype = ctypes.c_uint
        self.lib = lib
        keys = [b"host", b"port", b"user", b"password", b"dbname", b"connect_timeout", None]
        values = [b"127.0.0.1", str(port).encode(), user.encode(), password.encode(), b"postgres", b"10", None]
        self.conn = lib.PQconnectdbParams((ctypes.c_char_p * 7)(*keys), (ctypes.c_char_p * 7)(*values), 0)
        if not self.conn or lib.PQstatus(self.conn) != 0:
            message = lib.PQerrorMessage(self.conn).decode("utf-8", "replace") if self.conn else "out of memory"
            if self.conn:
                lib.PQfinish(self.conn)
            self.conn = None
            raise WorkbenchError("PostgreSQL: " + message)
        self.query("DROP TABLE IF EXISTS wb_parts, wb_items")
        for s in DB_SETUP:
            self.query(s)

    def query(self, sql, params=()):
        lib = self.lib
        values = (ctypes.c_char_p * max(1, len(params)))(
            *[None if p is None else str(p).encode("utf-8") for p in params])
        with self.lock:
            res = lib.PQexecParams(self.conn, sql.encode("utf-8"), len(params), None, values, None, None, 0)
            try:
                status = lib.PQresultStatus(res) if res else -1
                if status not in (1, 2):  # command or tuples OK
                    message = lib.PQresultErrorMessage(res) if res else lib.PQerrorMessage(self.conn)
                    raise WorkbenchError((message or b"PostgreSQL error").decode("utf-8", "replace").strip())
                cols = [lib.PQfname(res, c).decode("utf-8") for c in range(lib.PQnfields(res))]
                rows = []
                for r in range(lib.PQntuples(res)):
                    rows.append([None if lib.PQgetisnull(res, r, c) else lib.PQgetvalue(res, r, c).decode("utf-8")
                                 for c in range(len(cols))])
            finally:
                if res:
                    lib.PQclear(res)
        return cols, rows

    def describe(self, sql):
        """The columns the statement returns, as the server describes it
        prepared (its markers as parameters, nothing run): name, the
        dataset column type and its length."""
        lib = self.lib
        text, _ = numbered_sql(sql, {m[2]: "" for m in sql_markers(sql)})
        with self.lock:
            res = lib.PQprepare(self.conn, b"", text.encode("utf-8"), 0, None)
            try:
                if not res or lib.PQresultStatus(res) != 1:
                    message = lib.PQresultErrorMessage(res) if res else lib.PQerrorMessage(self.conn)
                    raise WorkbenchError((message or b"PostgreSQL error").decode("utf-8", "replace").strip())
            finally:
                if res:
                    lib.PQclear(res)
            res = lib.PQdescribePrepared(self.conn, b"")
            try:
                if not res or lib.PQresultStatus(res) != 1:
                    raise WorkbenchError("PostgreSQL: the statement could not be described")
                out = []
                for c in range(lib.PQnfields(res)):
                    oid, mod, size = lib.PQftype(res, c), lib.PQfmod(res, c), lib.PQfsize(res, c)
                    kind = PG_OIDS.get(oid, "STRING")
                    if oid in (1043, 1042) and mod >= 4:
                        length = mod - 4
                    elif oid == 1700 and mod >= 4:
                        length = ((mod - 4) >> 16) & 0xFFFF
                    else:
                        length = {"INT": 10, "DECIMAL": 10, "DATE": 8, "BLOB": 0}.get(kind, 255)
                    out.append((lib.PQfname(res, c).decode("utf-8"), kind, str(length)))
            finally:
                if res:
                    lib.PQclear(res)
        return out

    def close(self):
        with self.lock:
            if self.conn:
                self.lib.PQfinish(self.conn)
                self.conn = None

    def run(self, sql, variables):
        text, values = numbered_sql(sql, variables)
        return self.query(text, values)

    def generic_plan(self, sql):
        """The plan the server makes for any values of the markers: the
        statement prepared with its markers as parameters, explained with a
        generic plan."""
        markers = sql_markers(sql)
        if not markers:
            return None
        text, _ = numbered_sql(sql, {m[2]: "" for m in markers})
        with self.plan_lock:
            try:
                self.query("PREPARE wb_plan AS " + text)
            except WorkbenchError:
                return None
            try:
                self.query("SET plan_cache_mode = force_generic_plan")
                nulls = ", ".join(["NULL"] * len(set(m[2].lower() for m in markers)))
                return self.query("EXPLAIN (FORMAT JSON) EXECUTE wb_plan(%s)" % nulls)[1][0][0]
            finally:
                self.query("DEALLOCATE wb_plan")
                self.query("RESET plan_cache_mode")

    def plan(self, sql):
        answer = self.generic_plan(sql) or self.query("EXPLAIN (FORMAT JSON) " + without_markers(sql))[1][0][0]
        plan = json.loads(answer)
        out = []

        def walk(node, level):
            text = node.get("Node Type", "")
            if node.get("Relation Name"):
                text += " on " + node["Relation Name"]
            if node.get("Index Name"):
                text += " using " + node["Index Name"]
            text += " (cost=%.2f..%.2f rows=%d)" % (node.get("Startup Cost", 0), node.get("Total Cost", 0),
                                                   node.get("Plan Rows", 0))
            out.append((level, text))
            for child in node.get("Plans", []):
                walk(child, level + 1)

        walk(plan[0]["Plan"], 1)
        return out

    def schemas(self):
        return [r[0] for r in self.query("SELECT schema_name FROM information_schema.schemata ORDER BY 1")[1]]

    def tables(self, schema):
        return [r[0] for r in self.query("SELECT table_name FROM information_schema.tables WHERE table_schema = $1 "
                                         "ORDER BY table_name", (schema or "public",))[1]]

    def columns(self, schema, table):
        rows = self.query("SELECT column_name, data_type, COALESCE(character_maximum_length, numeric_precision) "
                          "FROM information_schema.columns WHERE table_schema = $1 AND table_name = $2 "
                          "ORDER BY ordinal_position", (schema or "public", table))[1]
        return [(n, PG_TYPES.get(t, t.upper()), length or "") for n, t, length in rows]

    def indexes(self, schema, table):
        return [tuple(r) for r in self.query(
            "SELECT a.attname, i.relname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
            "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
            "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY(x.indkey) "
            "WHERE n.nspname = $1 AND t.relname = $2 ORDER BY i.relname, array_position(x.indkey, a.attnum)",
            (schema or "public", table))[1]]


class Databases:
    """SQLite by default; PostgreSQL from POST /__pg until POST /__sqlite."""

    def __init__(self):
        self.lock = threading.Lock()
        self.sqlite = None
        self.pg = None

    def configure_pg(self, body):
        try:
            lines = body.decode("utf-8").split("\n")
            port = int(lines[0])
        except (UnicodeDecodeError, ValueError):
            lines = []
        if len(lines) < 3:
            raise WorkbenchError("port, user and password expected")
        pg = PgDb(port, lines[1].strip(), lines[2].strip())
        with self.lock:
            old, self.pg = self.pg, pg
        if old is not None:
            old.close()

    def use_sqlite(self):
        with self.lock:
            old, self.pg = self.pg, None
        if old is not None:
            old.close()

    def current(self):
        with self.lock:
            if self.pg is not None:
                return self.pg
            if self.sqlite is None:
                self.sqlite = SqliteDb()
            return self.sqlite


DATABASES = Databases()


# ---------------------------------------------------------------------------
# Canned SAP BW catalog
# ---------------------------------------------------------------------------

SAP_CUBES = {"MAIN": [("Sales cube", "0SALES", "1"), ("Stock cube", "0STOCK", "1")]}
SAP_DIMS = {"0SALES": [("Key figures", "[Measures]", "2"), ("Calendar year", "[0CALYEAR]", "1"),
                       ("Region", "[0REGION]", "4")]}
SAP_HRYS = {("0SALES", "[0CALYEAR]"): [("Year hierarchy", "[0CALYEAR].[YEAR]", "1")]}
SAP_LEVELS = {("0SALES", "[0CALYEAR]", "[0CALYEAR].[YEAR]"): [("Year", "[0CALYEAR].[LEVEL01]", "1"),
                                                                ("Month", "[0CALYEAR].[LEVEL02]", "1")]}
SAP_MEASURES = {("0SALES", "[Measures]"): [("Amount", "[Measures].[AMOUNT]", "5"),
                                           ("Quantity", "[Measures].[QUANTITY]", "5")]}
SAP_MEMBERS = {("0SALES", "[0REGION]"): [("North", "[0REGION].[N]", "1"), ("South", "[0REGION].[S]", "1")]}
SAP_PROPERTIES = {("0SALES", "[0CALYEAR]"): [("Key", "2KEY", "1"), ("Text", "2TEXT", "1")]}
SAP_VARIABLES = {"0SALES": [("Year from", "[V_YEAR]", "1", "[0CALYEAR]"), ("Region", "[V_REGION]", "1", "")]}
R3_FUNCTIONS = ["BAPI_ORDER_GET", "BAPI_STOCK_LIST"]
R3_PARAMS = {"BAPI_ORDER_GET": [("ORDER_ID", "CHAR", "10"), ("RETURN", "STRUCT", "")]}


def sap_answer(service_id, v):
    """(columns, rows) of the canned catalog, or None for another id."""
    cube = v.get("CUBE_NAM", "")
    if service_id == "bw_cat_list":
        return ["CAT_NAM"], [[c] for c in ["MAIN", "PLAN"]]
    if service_id == "bw_cube_list":
        return ["DSCRPTN", "CUBE_NAM", "CUBE_TYPE"], SAP_CUBES.get(v.get("CAT_NAM", ""), [])
    if service_id == "bw_dim_list":
        return ["DSCRPTN", "DIM_UNAM", "DIM_TYPE"], SAP_DIMS.get(cube, [])
    if service_id == "bw_hry_list":
        return ["DSCRPTN", "HRY_UNAM", "DIM_TYPE"], SAP_HRYS.get((cube, v.get("DIM_UNAM", "")), [])
    if service_id == "bw_level_list":
        rows = SAP_LEVELS.get((cube, v.get("DIM_UNAM", ""), v.get("HRY_UNAM", "")), [])
        return ["LVL_CAP", "LVL_UNAM", "LVL_TYPE", "CUBE_NAM"], [list(r) + [cube] for r in rows]
    if service_id == "bw_measure_list":
        rows = SAP_MEASURES.get((cube, v.get("MEAS_NAM", "")), [])
        return ["DSCRPTN", "MES_UNAM", "DATA_TYPE", "CUBE_NAM"], [list(r) + [cube] for r in rows]
    if service_id == "bw_member_list":
        return ["DSCRPTN", "MEM_UNAM", "MEM_TYPE"], SAP_MEMBERS.get((cube, v.get("MEM_NAM", "")), [])
    if service_id == "bw_property_list":
        dim = v.get("DIM_UNAM", "")
        rows = SAP_PROPERTIES.get((cube, dim), [])
        return ["PRPTY_CAP", "PRPTY_NAM", "PRPTY_TYPE", "DIM_UNAM", "CUBE_NAM"], [list(r) + [dim, cube] for r in rows]
    if service_id == "bw_variable_list":
        rows = SAP_VARIABLES.get(cube, [])
        return ["DSCRPTN", "VAR_NAM", "VAR_TYPE", "REF_HRY", "CUBE_NAM"], [list(r) + [cube] for r in rows]
    if service_id == "r3_func_list":
        return ["FUNC_NAME"], [[f] for f in R3_FUNCTIONS]
    if service_id == "r3_param_list":
        return ["PARAM_NAME", "PARAM_TYPE", "PARAM_SIZE"], R3_PARAMS.get(v.get("FUNC_NAME", ""), [])
    return None


# ---------------------------------------------------------------------------
# The services
# ---------------------------------------------------------------------------

WORKBENCH_SQL = ("dbm_svc_exec_sql", "dbm_svc_get_plan", "dbm_svc_get_tablelist", "dbm_svc_get_collist",
                 "dbm_svc_get_idxlist", "dbm_svc_get_schemalist", "dbm_svc_get_varinfo")


def input_row(datasets):
    for ds in datasets:
        if ds.id == "input" and ds.rows:
            return {cid: value for (cid, _, _), value in zip(ds.columns, ds.rows[0])}
    return None


def checked_table(db, schema, table):
    """The table as the catalog spells it; an unknown name is refused."""
    for name in db.tables(schema):
        if name == table:
            return name
    raise WorkbenchError("No table %s" % table)


def sql_answer(service_id, variables, request):
    """(columns, rows) of a database request of the workbench."""
    db = DATABASES.current()
    schema = request.get("SCHEMA_NAME", "")
    if service_id == "dbm_svc_exec_sql":
        return db.run(request.get("SQLSTMT", ""), variables)
    if service_id == "dbm_svc_get_plan":
        return ["LVL", "PLAN"], db.plan(request.get("SQLSTMT", ""))
    if service_id == "dbm_svc_get_varinfo":
        return ["VAR_NAME", "VAR_TYPE", "VAR_LEN"], db.describe(request.get("SQLSTMT", ""))
    if service_id == "dbm_svc_get_tablelist":
        return ["TABLE_NAME"], [[t] for t in db.tables(schema)]
    if service_id == "dbm_svc_get_schemalist":
        return ["SCHEMA_NAME"], [[s] for s in db.schemas()]
    table = checked_table(db, schema, request.get("TBLNAME", variables.get("TBLNAME", "")))
    if service_id == "dbm_svc_get_collist":
        return ["Name", "Type", "Len"], db.columns(schema, table)
    return ["COLUMN_NAME", "INDEX_NAME"], db.indexes(schema, table)


def workbench_answer(service_id, variables, datasets):
    """(ErrorCode, ErrorMsg, (columns, rows) or None) for the workbench's
    requests, or None for a request of another client."""
    request = input_row(datasets)
    if service_id in WORKBENCH_SQL and request is not None:
        try:
            return 0, "", sql_answer(service_id, variables, request)
        except WorkbenchError as e:
            return -1, str(e), None
    if service_id.startswith("bw_") or service_id.startswith("r3_"):
        answer = sap_answer(service_id, variables)
        if answer is not None:
            return 0, "", answer
    return None
