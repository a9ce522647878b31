"""What trimbrook-cut prints for scripts: info --json and split --dry-run
--json, each line checked against its schema (cli/schema/), and the numbers
info gives checked against ffprobe's for files from real encoders.

    json_test.py CUTTER SCHEMA_DIR FIXTURE_DIR ALBUM_DIR
"""

import json
import subprocess
import sys
import unittest

import jsonschema

CUTTER, SCHEMAS, FIXTURES, ALBUM = sys.argv[1:5]

# A fixture and what its header frame must be.
FILES = [
    ("cbr_info_44k.mp3", "Info"),
    ("cbr_plain_44k.mp3", "none"),
    ("cbr_48k.mp3", "Info"),
    ("cbr_32k_mono.mp3", "Info"),
    ("vbr_stereo_44k.mp3", "Xing"),
    ("vbr_48k.mp3", "Xing"),
    ("mpeg2_16k_mono.mp3", "Xing"),
    ("mpeg25_11k_mono.mp3", "Info"),
    ("id3v2_picture.mp3", "Xing"),
    ("tags_both.mp3", "Xing"),
    ("id3v1_apev2.mp3", "Info"),
    ("vbr_noheader_44k.mp3", "none"),
    ("joined_bitrates.mp3", "none"),
    ("near_empty.mp3", "Info"),
]

# The samples ffmpeg's decoder drops in front of the encoder delay.
DECODER_DELAY = 529


def run(*arguments):
    return subprocess.run(arguments, capture_output=True, text=True, check=False)


def validator(name):
    with open(f"{SCHEMAS}/{name}", encoding="utf-8") as schema:
        loaded = json.load(schema)
    jsonschema.Draft202012Validator.check_schema(loaded)
    return jsonschema.Draft202012Validator(loaded)


def json_lines(text):
    return [json.loads(line) for line in text.splitlines()]


def ffprobe(path):
    """The stream and format ffprobe finds, and the samples its decoder
    plays (the frames' sample counts with the delay and padding dropped)."""
    probe = run("ffprobe", "-v", "error", "-count_packets", "-select_streams", "a:0", "-show_streams",
                "-show_format", "-of", "json", path)
    found = json.loads(probe.stdout)
    frames = run("ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "frame=nb_samples",
                 "-of", "csv=p=0", path)
    samples = sum(int(line.strip(",")) for line in frames.stdout.split())
    return found["streams"][0], found["format"], samples


def id3v2_of(data):
    if data[:3] != b"ID3":
        return None
    size = 0
    for byte in data[6:10]:
        size = size << 7 | byte & 0x7F
    return {"version": data[3], "first_tag_size": 10 + size}


class InfoJson(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.paths = [f"{FIXTURES}/{name}" for name, _ in FILES]
        cls.result = run(CUTTER, "info", "--json", *cls.paths)
        cls.lines = json_lines(cls.result.stdout)

    def test_one_valid_object_a_file(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        self.assertEqual(self.result.stderr, "")
        self.assertEqual([line["path"] for line in self.lines], self.paths)
        check = validator("info.schema.json")
        for line in self.lines:
            with self.subTest(line["path"]):
                check.validate(line)

    def test_numbers_are_ffprobes(self):
        for (name, header_frame), info in zip(FILES, self.lines):
            with self.subTest(name):
                stream, form, decoded = ffprobe(info["path"])
                rate = info["sample_rate"]
                self.assertEqual(info["size"], int(form["size"]))
                self.assertEqual(rate, int(stream["sample_rate"]))
                self.assertEqual(info["channels"], stream["channels"])
                self.assertEqual(info["frames"], int(stream["nb_read_packets"]))
                self.assertEqual(info["samples"], decoded)
                self.assertAlmostEqual(info["duration"], decoded / rate, places=9)
                self.assertEqual(info["encoder"], stream.get("tags", {}).get("encoder"))
                self.assertEqual(info["header_frame"], header_frame)
                untrimmed = info["frames"] * info["samples_per_frame"]
                if info["encoder_delay"] is None:
                    self.assertEqual(float(stream["start_time"]), 0)
                    self.assertEqual(info["samples"], untrimmed)
                else:
                    # ffprobe starts the stream where the decoder's and the
                    # encoder's delay end, and counts the frames whole.
                    self.assertEqual(round(float(stream["start_time"]) * rate),
                                     info["encoder_delay"] + DECODER_DELAY)
                    self.assertEqual(info["samples"] + info["encoder_delay"] + info["encoder_padding"], untrimmed)
                    self.assertAlmostEqual(float(stream["duration"]), untrimmed / rate, places=5)

    def test_tags_are_those_in_the_bytes(self):
        for info in self.lines:
            with self.subTest(info["path"]):
                with open(info["path"], "rb") as mp3:
                    data = mp3.read()
                self.assertEqual(info["id3v1"], data[-128:-125] == b"TAG")
                tag = id3v2_of(data)
                if tag is None:
                    self.assertIsNone(info["id3v2"])
                    self.assertEqual(info["audio_start"], 0)
                else:
                    self.assertEqual(info["id3v2"]["version"], tag["version"])
                    self.assertGreaterEqual(info["id3v2"]["size"], tag["first_tag_size"])
                    self.assertGreaterEqual(info["audio_start"], info["id3v2"]["size"])
                self.assertLessEqual(info["audio_end"], len(data) - (128 if info["id3v1"] else 0))

    def test_a_file_it_cannot_read_is_left_out_and_said(self):
        result = run(CUTTER, "info", "--json", self.paths[0], f"{FIXTURES}/no such file.mp3", self.paths[1])
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line["path"] for line in json_lines(result.stdout)], self.paths[:2])
        self.assertIn('Cannot open file "' + f"{FIXTURES}/no such file.mp3", result.stderr)


class ChaptersJson(unittest.TestCase):
    def test_chapters_are_those_ffprobe_lists(self):
        path = f"{ALBUM}/album_chapters.mp3"
        result = run(CUTTER, "info", "--json", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        (info,) = json_lines(result.stdout)
        validator("info.schema.json").validate(info)
        probe = json.loads(run("ffprobe", "-v", "error", "-show_chapters", "-of", "json", path).stdout)
        listed = [(c["start_time"], c["end_time"], c["tags"]["title"]) for c in probe["chapters"]]
        ours = [(f"{c['start_ms'] / 1000:.6f}", f"{c['end_ms'] / 1000:.6f}", c["title"]) for c in info["chapters"]]
        self.assertEqual(len(ours), 5)
        self.assertEqual(ours, listed)
        plain = json_lines(run(CUTTER, "info", "--json", f"{FIXTURES}/tags_both.mp3").stdout)[0]
        self.assertEqual(plain["chapters"], [])


class PlanJson(unittest.TestCase):
    def test_the_plan_of_a_sheet(self):
        source = f"{ALBUM}/album_vbr.mp3"
        result = run(CUTTER, "split", source, "--cue", f"{ALBUM}/album.cue", "--out", "tracks", "--dry-run", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        pieces = json_lines(result.stdout)
        check = validator("plan.schema.json")
        for piece in pieces:
            check.validate(piece)
        self.assertEqual([piece["number"] for piece in pieces], [1, 2, 3, 4, 5])
        self.assertEqual(pieces[0]["title"], "\u00dcberture")
        self.assertEqual(pieces[0]["path"], "tracks/" + pieces[0]["file"])
        info = json_lines(run(CUTTER, "info", "--json", source).stdout)[0]
        # The pieces follow one another to the end of the audio.
        self.assertEqual(pieces[0]["start_sample"], 0)
        self.assertEqual(pieces[-1]["end_sample"], info["samples"])
        for before, after in zip(pieces, pieces[1:]):
            self.assertEqual(before["end_sample"], after["start_sample"])
        self.assertAlmostEqual(pieces[1]["start"], 6.4, places=3)

    def test_the_plan_of_chapters_into_folders(self):
        source = f"{ALBUM}/album_chapters.mp3"
        result = run(CUTTER, "split", source, "--chapters", "--name", "{artist}/{n} {title}", "--out", "tracks",
                     "--dry-run", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        pieces = json_lines(result.stdout)
        check = validator("plan.schema.json")
        for piece in pieces:
            check.validate(piece)
        self.assertEqual(pieces[2]["file"], "Tone Quintet/3 Tre.mp3")
        self.assertEqual(pieces[2]["title"], "Tre")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
