"""Validates JSON files against a JSON Schema with Debian's python3-jsonschema.

usage: check_schema.py SCHEMA FILE...   (the files are plain JSON, comments already stripped)
Prints one line per file: "ok PATH" or "bad PATH: first error"; exits 0 either way, 2 if the
schema itself is not a valid draft 2020-12 schema.
"""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1]))
try:
    jsonschema.Draft202012Validator.check_schema(schema)
except jsonschema.exceptions.SchemaError as e:
    print("schema is invalid:", e.message)
    sys.exit(2)
validator = jsonschema.Draft202012Validator(schema)
for path in sys.argv[2:]:
    errors = sorted(validator.iter_errors(json.load(open(path))), key=lambda e: list(e.absolute_path))
    if errors:
        # The deepest error says most: an unknown field, a wrong type.
        best = jsonschema.exceptions.best_match(errors)
        where = "/".join(str(p) for p in best.absolute_path)
        print("bad %s: at %s: %s" % (path, where, best.message[:300]))
    else:
        print("ok " + path)
