"""quadrel.py as a Python host uses it, from wherever PYTHONPATH finds it (installed, or
the build tree): it decodes what quadrel-rx decodes, blocks and coded frames with their
times, verdicts, bytes and figures, with each detector and repair; it refuses recordings
and settings it does not take, in words; it warns of a recording cut short.

Environment: QUADREL_RX and QUADREL_BEACON, the programs; QUADREL_VERSION, the project's.
"""

import json
import os
import struct
import subprocess
import tempfile
import unittest
import warnings
import wave

import quadrel

RX = os.environ["QUADREL_RX"]
BEACON = os.environ["QUADREL_BEACON"]


def beacon(path, *options):
    subprocess.run([BEACON, *options, path], check=True, stderr=subprocess.DEVNULL)
    return path


def rx_reports(path, *options):
    """quadrel-rx --json's blocks and frames (bad frames too) as comparable tuples."""
    out = subprocess.run([RX, "--json", "--keep-bad", *options, path], check=True,
                         capture_output=True, text=True).stdout
    reports = []
    for line in out.splitlines():
        r = json.loads(line)
        good = r["crc_ok"] if r["kind"] == "uncoded" else r["rs_ok"]
        reports.append((r["kind"], "%.2f" % r["offset_s"], good, r["frequency_hz"],
                        None if r["ebn0_db"] is None else "%.2f" % r["ebn0_db"], r["bytes"]))
    return reports


def as_rx(report):
    """A Report as quadrel-rx prints it."""
    frequency = None if report.frequency_hz is None else round(report.frequency_hz, 4)
    ebn0 = None if report.ebn0_db is None else "%.2f" % report.ebn0_db
    return (report.kind, "%.2f" % report.seconds, report.good, frequency, ebn0,
            report.data.hex())


def write_wav(path, channels, width, rate, frames):
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(width)
        out.setframerate(rate)
        out.writeframes(frames)
    return path


class DecodeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.blocks = beacon(cls.path("blocks.wav"), "--blocks", "12", "--ebn0", "9.5", "--ssb",
                            "--seed", "21")
        cls.frames = beacon(cls.path("frames.wav"), "--mode", "beacon", "--blocks", "4",
                            "--esn0", "2", "--phase-noise", "3", "--seed", "5")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir.name, name)

    def test_reports_what_quadrel_rx_prints(self):
        cases = [({}, []),
                 ({"detector": "differential"}, ["--detector", "differential"]),
                 ({"repair": 2}, ["--repair", "2"]),
                 ({"repair": 1, "frequency": 1640}, ["--repair", "1", "--freq", "1640"])]
        for recording in (self.blocks, self.frames):
            for arguments, options in cases:
                with self.subTest(recording=os.path.basename(recording), **arguments):
                    expected = rx_reports(recording, *options)
                    self.assertTrue(expected)
                    got = [as_rx(r) for r in quadrel.decode(recording, **arguments)]
                    self.assertEqual(got, expected)

    def test_the_detector_and_the_repair_are_honoured(self):
        def good(**arguments):
            return sum(r.good for r in quadrel.decode(self.blocks, **arguments))
        self.assertLess(good(detector="differential"), good(detector="coherent"))
        frames = [r for r in quadrel.decode(self.frames) if r.kind == "coded"]
        self.assertTrue(frames)
        self.assertTrue(all(r.detector in ("coherent", "differential") for r in frames))
        self.assertTrue(all(len(r.corrected) == 2 for r in frames))

    def test_the_bytes_are_those_sent(self):
        data = bytes([ord("K")] + [(n * 53 + 7) & 0xFF for n in range(1, 512)])
        payload = bytes((n * 11 + 3) & 0xFF for n in range(256))
        with open(self.path("block.raw"), "wb") as f:
            f.write(data)
        with open(self.path("payload.raw"), "wb") as f:
            f.write(payload)
        recording = beacon(self.path("known.wav"), "--mode", "beacon", "--blocks-file",
                           self.path("block.raw"), "--blocks", "2", "--payload-file",
                           self.path("payload.raw"), "--freq", "1700", "--ebn0", "15")
        reports = list(quadrel.decode(recording))
        self.assertEqual([r.kind for r in reports], ["uncoded", "coded", "uncoded"])
        self.assertTrue(all(r.good for r in reports))
        self.assertEqual(reports[0].data[:512], data)
        self.assertEqual(len(reports[0].data), 514)
        self.assertEqual(reports[1].data, payload)
        self.assertEqual(reports[1].corrected, (0, 0))
        self.assertLess(reports[0].seconds, reports[1].seconds)
        self.assertLess(reports[1].seconds, reports[2].seconds)
        for r in reports:
            self.assertAlmostEqual(r.frequency_hz, 1700, delta=1)
            self.assertGreater(r.ebn0_db, 9)
            self.assertLess(r.ebn0_db, 21)
        with open(recording, "rb") as f:  # a file object as well as a path
            self.assertEqual(list(quadrel.decode(f)), reports)

    def test_a_decoder_takes_samples_in_any_pieces(self):
        with wave.open(self.frames, "rb") as recording:
            frames = recording.readframes(recording.getnframes())
        samples = list(struct.unpack("<%dh" % (len(frames) // 2), frames))
        with quadrel.Decoder() as decoder:
            self.assertIsNone(decoder.track)
            reports = []
            at = 0
            for size in (1, 2047, 5000, 3, 100000):
                reports += decoder.feed(samples[at:at + size])
                at += size
            reports += decoder.feed(samples[at:])
            reports += decoder.finish()
            track = decoder.track
        self.assertEqual(reports, list(quadrel.decode(self.frames)))
        self.assertTrue(track.locked)
        self.assertAlmostEqual(track.frequency_hz, 1600, delta=1)
        self.assertFalse(track.level_low)

    def test_refuses_in_words_what_it_does_not_read(self):
        silence = bytes(2 * 8000)
        cases = {
            "stereo.wav": (write_wav(self.path("stereo.wav"), 2, 2, 8000, silence), "2 channel"),
            "48k.wav": (write_wav(self.path("48k.wav"), 1, 2, 48000, silence), "48000"),
            "8bit.wav": (write_wav(self.path("8bit.wav"), 1, 1, 8000, silence), "8-bit"),
            "text": (self.path("notes.txt"), "not a PCM WAV"),
            "missing": (self.path("missing.wav"), "missing.wav"),
        }
        with open(self.path("notes.txt"), "w") as f:
            f.write("not a recording\n")
        for name, (path, words) in cases.items():
            with self.subTest(name):
                with self.assertRaises((quadrel.QuadrelError, OSError)) as raised:
                    list(quadrel.decode(path))
                self.assertIn(words, str(raised.exception))
                if name.endswith(".wav"):
                    self.assertIn("sox", str(raised.exception))
        for arguments in ({"detector": "phase"}, {"repair": 3}, {"frequency": 5000}):
            with self.subTest(**arguments):
                with self.assertRaises(quadrel.QuadrelError):
                    list(quadrel.decode(self.blocks, **arguments))

    def test_a_recording_cut_short_is_decoded_as_far_as_it_goes_with_a_warning(self):
        with open(self.frames, "rb") as f:
            whole = f.read()
        cut = self.path("cut.wav")
        length = len(whole) // 4 * 3 + 1  # and half a sample
        with open(cut, "wb") as f:
            f.write(whole[:length])
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            got = [as_rx(r) for r in quadrel.decode(cut)]
        self.assertEqual(got, rx_reports(cut))
        self.assertTrue(got)
        self.assertEqual(len(caught), 1)
        missing = (len(whole) - 44) // 2 - (length - 44) // 2  # beyond the 44-byte header
        self.assertIn(f"ends {missing} samples short", str(caught[0].message))

    def test_the_version_is_the_projects(self):
        major, minor = os.environ["QUADREL_VERSION"].split(".")[:2]
        self.assertEqual(quadrel.version(), f"{int(major)}.{int(minor):02d}")


if __name__ == "__main__":
    unittest.main()
