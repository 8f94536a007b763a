// The scoreboard's big digits read back from the page's screen text: a
// digit is a 3 x 5 pattern of blocks, each block 2 x 1 cells for the
// scores and 4 x 3 for the clock.
"use strict";

const kPictures = [
  "...............",  // blank
  "####.##.##.####", "..#..#..#..#..#", "###..#####..###", "###..#.##..####",
  "#.##.####..#..#", "####..###..####", "####..####.####", "###..#..#..#..#",
  "####.#####.####", "####.####..####",
];
const kBlock = "\u2588";

class Board {
  constructor(text) {
    this.text = text;
    this.lines = text.split("\n").map((l) => Array.from(l.padEnd(80)));
  }

  on(column, row) {  // 1-based, as the screen counts
    const line = this.lines[row - 1];
    return !!line && line[column - 1] === kBlock;
  }

  // The digit at a place: "0"-"9", " " for blank, "?" for anything else.
  digit(base, clock) {
    const w = clock ? 4 : 2, h = clock ? 3 : 1, top = clock ? 8 : 1;
    let picture = "";
    for (let r = 0; r < 5; r++) {
      for (let q = 0; q < 3; q++) {
        const x0 = base + w * (q + 1), y0 = top + h * r;
        const lit = this.on(x0, y0);
        for (let dy = 0; dy < h; dy++) {
          for (let dx = 0; dx < w; dx++) {
            if (this.on(x0 + dx, y0 + dy) !== lit) return "?";
          }
        }
        picture += lit ? "#" : ".";
      }
    }
    const i = kPictures.indexOf(picture);
    return i < 0 ? "?" : i === 0 ? " " : String(i - 1);
  }

  score(bases) {
    const digits = bases.map((b) => this.digit(b, false)).join("");
    if (digits.includes("?")) throw new Error("no score in:\n" + this.text);
    return Number(digits.trim() || "0");
  }

  home() { return this.score([14, 22, 30]); }
  visitors() { return this.score([54, 62, 70]); }
  clock() { return [3, 19, 41, 57].map((b) => this.digit(b, true)).join(""); }
}

module.exports = { Board };
