#!/usr/bin/env python3
"""The JSON Schemas in schema/ against the application's readers.

Every shipped file and every sample store file must be valid. Each small file in REFUSED must be
refused both by its schema and by the reader (talevar-cli inspect exits 2); each in ACCEPTED must
pass both. The schema and the reader therefore cannot drift apart unnoticed.

usage: check_schemas.py --cli TALEVAR_CLI --server TALEVAR_CAMPAIGN_SERVER --source REPO_ROOT
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile
import unittest

try:
    from jsonschema import Draft202012Validator
except ImportError:  # pragma: no cover - the message is the point
    sys.exit("check_schemas.py needs python3-jsonschema (scripts/install-deps installs it)")

ARGS = None

# kind -> (schema file, how talevar-cli inspect reads it)
KINDS = {
    "story": "story.schema.json",
    "campaign": "campaign.schema.json",
    "character": "character.schema.json",
    "catalogue": "catalogue.schema.json",
}

NODE = {"id": "a", "text": "A room."}


def story_with_node(**node):
    return {"starting_node": "a", "nodes": {"a": dict(NODE, **node)}}


def story_with_choice(**choice):
    return story_with_node(choices=[dict({"id": "go", "text": "Go", "target_node": "a"}, **choice)])


def story_with_action(action):
    return story_with_choice(actions=[action])


def story_with_roll(**roll):
    return story_with_choice(type="roll", roll_details=dict({"success_node": "a", "failure_node": "a"}, **roll))


def character_with(**keys):
    return dict({"name": "Mara"}, **keys)


def progress_with(**keys):
    return character_with(campaign_progress={"vault": dict({"current_node_id": "a"}, **keys)})


SHA = "ab" * 32

# (kind, what it shows, the file's JSON text) that the reader refuses.
REFUSED = [
    ("story", "a document that is not an object", "[]"),
    ("story", "nodes as a list", {"nodes": []}),
    ("story", "a node that is not an object", {"nodes": {"a": "A room."}}),
    ("story", "starting_node as a number", {"starting_node": 1}),
    ("story", "a node's text as a list", story_with_node(text=["A room."])),
    ("story", "choices as an object", story_with_node(choices={})),
    ("story", "no_return as text", story_with_node(no_return="yes")),
    ("story", "an asset that is not text", story_with_node(assets={"location": 3})),
    ("story", "a null asset", story_with_node(assets={"illustration": None})),
    ("story", "a segment's condition as a boolean", story_with_node(description_segments=[{"condition": False}])),
    ("story", "conditions as one text", story_with_choice(conditions="flags.x")),
    ("story", "a choice that is not an object", story_with_node(choices=["go"])),
    ("story", "an action that is not an object", story_with_choice(actions=["SET_FLAG"])),
    ("story", "an action key as a number", story_with_action({"type": "SET_FLAG", "key": 3})),
    ("story", "roll_details as a list", story_with_choice(type="roll", roll_details=[])),
    ("story", "a dc written as text", story_with_roll(dc="12")),
    ("story", "a dc with a fraction", story_with_roll(dc=12.5)),
    ("story", "a dc out of range", story_with_roll(dc=2147483648)),
    ("story", "success_actions as an object", story_with_roll(success_actions={})),
    ("story", "a milestone's is_required as text", {"milestones": {"m": {"is_required": "true"}}}),
    ("story", "an NPC's name as a number", {"npcs": {"keeper": {"name": 7}}}),
    ("campaign", "a document that is not an object", "[]"),
    ("campaign", "a title as a number", {"title": 5}),
    ("campaign", "chapters as an object", {"chapters": {}}),
    ("campaign", "a chapter that is not an object", {"chapters": ["chapter_01"]}),
    ("campaign", "a chapter number as text", {"chapters": [{"number": "1"}]}),
    ("campaign", "a chapter number out of range", {"chapters": [{"number": 1e10}]}),
    ("campaign", "items as a list", {"items": []}),
    ("campaign", "an item's weight as text", {"items": {"key": {"weight": "1"}}}),
    ("campaign", "rewind as text", {"rewind": "false"}),
    ("campaign", "a version as a number", {"version": 1.2}),
    ("character", "a document that is not an object", "3"),
    ("character", "a protagonist that is not an object", {"protagonist": "Mara"}),
    ("character", "a level with a fraction", character_with(level=1.5)),
    ("character", "health as a list", character_with(health=[10, 10])),
    ("character", "a meter's max as text", character_with(energy={"max": "5"})),
    ("character", "an attribute as text", character_with(attributes={"strength": "12"})),
    ("character", "a named skill as a boolean", character_with(skills={"stealth": True})),
    ("character", "a skill of its own out of range", character_with(skills={"lockpicking": 99999999999})),
    ("character", "a saved run that is not an object", character_with(campaign_progress={"vault": 1})),
    ("character", "a run's seed as a number", progress_with(run_seed=42)),
    ("character", "a run's seed with a sign", progress_with(run_seed="-1")),
    ("character", "negative run_draws", progress_with(run_seed="7", run_draws=-1)),
    ("character", "is_completed as text", progress_with(is_completed="yes")),
    ("character", "an item's qty as text", progress_with(inventory=[{"id": "key", "qty": "2"}])),
    ("character", "an inventory item that is not an object", progress_with(inventory=["key"])),
    ("character", "a chapter_start as a list", progress_with(chapter_start=[])),
    ("catalogue", "a catalogue that is not a list", {"campaigns": []}),
    ("catalogue", "a package_sha256 that is not 64 hex digits", [{"slug": "a", "package_sha256": "abc"}]),
    ("catalogue", "a package_sha256 as a number", [{"slug": "a", "package_sha256": 12}]),
    ("catalogue", "a negative package_size", [{"slug": "a", "package_size": -1}]),
    ("catalogue", "a package_size as text", [{"slug": "a", "package_size": "12"}]),
]

# Files the reader reads although they look odd: unknown keys, nulls, members it skips.
ACCEPTED = [
    ("story", "an empty object", {}),
    ("story", "nulls for every kind of value", {"chapter_title": None, "nodes": None, "milestones": None,
                                                "npcs": None, "starting_node": None}),
    ("story", "an unknown (misspelt) key", story_with_choice(conditons=["flags.x"])),
    ("story", "conditions that are not text", story_with_choice(conditions=[True, 3])),
    ("story", "an asset name without a meaning", story_with_node(assets={"music": "wind.ogg"})),
    ("story", "an action value of any type", story_with_action({"type": "ADD_WEALTH", "value": [1]})),
    ("story", "a milestone and an NPC that are not objects", {"milestones": {"m": 5}, "npcs": {"k": "x"}}),
    ("campaign", "a chapter number with a fraction", {"chapters": [{"number": 2.7}]}),
    ("campaign", "an item that is not an object", {"items": {"key": "Key"}}),
    ("campaign", "an unknown key", {"title": "T", "sequel": "none"}),
    ("campaign", "a version as text", {"version": "1.2.0"}),
    ("character", "an empty object", {}),
    ("character", "a null protagonist", {"protagonist": None, "name": "Mara", "level": 2}),
    ("character", "a protagonist member", {"protagonist": {"name": "Mara"}, "saved_by": "app"}),
    ("character", "a skill of its own with a fraction (dropped)", character_with(skills={"lockpicking": 1.5})),
    ("character", "run_draws without run_seed (not read)", progress_with(run_draws=-1)),
    ("character", "flags of any type", progress_with(flags={"x": 3, "y": True}, run_seed="18446744073709551615")),
    ("catalogue", "an empty list", []),
    ("catalogue", "elements that are not objects", [3, "x", {"slug": "a", "package_sha256": SHA.upper()}]),
    ("catalogue", "values that are not text", [{"slug": 1, "title": ["T"], "package_size": 0}]),
    ("catalogue", "versions as text and as a number", [{"slug": "a", "version": "1.2.0"}, {"slug": "b", "version": 2}]),
]


def load_schema(kind):
    with open(os.path.join(ARGS.source, "schema", KINDS[kind]), encoding="utf-8") as f:
        return json.load(f)


def errors(kind, instance):
    return [e.message for e in Draft202012Validator(load_schema(kind)).iter_errors(instance)]


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def run_reader(kind, text):
    """Exit status of talevar-cli inspect over the text, and its error output."""
    with tempfile.TemporaryDirectory() as folder:
        name = "campaign.json" if kind == "campaign" else "file.json"
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
        target = folder if kind == "campaign" else os.path.join(folder, name)
        env = dict(os.environ, TALEVAR_DOCUMENTS_DIR=os.path.join(folder, "documents"), QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([ARGS.cli, "inspect", kind, target], capture_output=True, text=True, env=env, timeout=60)
        return done.returncode, done.stderr


def as_text(content):
    return content if isinstance(content, str) else json.dumps(content)


class SchemasAreSchemas(unittest.TestCase):
    def test_each_schema_is_a_valid_draft_2020_12_schema(self):
        for kind in KINDS:
            with self.subTest(kind=kind):
                schema = load_schema(kind)
                self.assertEqual(schema["$schema"], "https://json-schema.org/draft/2020-12/schema")
                Draft202012Validator.check_schema(schema)


class ShippedFilesAreValid(unittest.TestCase):
    def assert_valid(self, kind, paths):
        self.assertTrue(paths, "no %s files found" % kind)
        for path in paths:
            with self.subTest(kind=kind, path=os.path.relpath(path, ARGS.source)):
                self.assertEqual(errors(kind, read_json(path)), [])

    def files(self, *patterns):
        found = []
        for pattern in patterns:
            found += glob.glob(os.path.join(ARGS.source, pattern))
        return sorted(found)

    def test_campaign_manifests(self):
        self.assert_valid("campaign", self.files("assets/campaigns/*/campaign.json", "store/*/campaign.json"))

    def test_story_files(self):
        self.assert_valid("story", self.files("assets/campaigns/*/*/story.json", "assets/campaigns/*/*/chapter.json",
                                              "store/*/*/story.json", "store/*/*/chapter.json"))

    def test_character_files(self):
        self.assert_valid("character", self.files("assets/characters/*.json", "assets/campaigns/*/character.json",
                                                  "store/*/character.json"))

    def test_catalogue_the_server_exports_for_the_sample_store(self):
        with tempfile.TemporaryDirectory() as site:
            subprocess.run([ARGS.server, "--root", os.path.join(ARGS.source, "store"), "--export", site],
                           check=True, capture_output=True, timeout=120)
            catalogue = os.path.join(site, "api", "v1", "campaigns")
            self.assertGreater(len(read_json(catalogue)), 0)
            self.assert_valid("catalogue", [catalogue])
            with open(catalogue, encoding="utf-8") as f:
                self.assertEqual(run_reader("catalogue", f.read())[0], 0)


class SchemaAgreesWithReader(unittest.TestCase):
    def test_files_the_reader_refuses_are_invalid(self):
        for kind, what, content in REFUSED:
            text = as_text(content)
            with self.subTest(kind=kind, case=what):
                status, stderr = run_reader(kind, text)
                self.assertEqual(status, 2, "the reader does not refuse it: " + stderr)
                self.assertNotEqual(errors(kind, json.loads(text)), [], "the schema accepts it")

    def test_files_the_reader_reads_are_valid(self):
        for kind, what, content in ACCEPTED:
            text = as_text(content)
            with self.subTest(kind=kind, case=what):
                status, stderr = run_reader(kind, text)
                self.assertEqual(status, 0, "the reader refuses it: " + stderr)
                self.assertEqual(errors(kind, json.loads(text)), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
