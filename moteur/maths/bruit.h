#pragma once
// Bruit fractal à graine : somme d'octaves (fBm) d'un bruit de gradient 2D (Perlin amélioré, lissage du
// cinquième degré). Valeurs lisses dans -1..1 environ ; même graine, mêmes valeurs sur toute machine.
namespace moteur {

class Bruit {
 public:
  explicit Bruit(int graine = 0, double frequence = 0.01, int octaves = 5);

  void regler_graine(int graine) { _graine = graine; }
  void regler_frequence(double f) { _frequence = f; }
  // Borné à 1..16.
  void regler_octaves(int n);
  void regler_lacunarite(double l) { _lacunarite = l; }
  void regler_gain(double g) { _gain = g; }

  int graine() const { return _graine; }
  double frequence() const { return _frequence; }
  int octaves() const { return _octaves; }
  double lacunarite() const { return _lacunarite; }
  double gain() const { return _gain; }

  // Somme des octaves divisée par l'amplitude totale.
  double valeur(double x, double y) const;

  // Une octave seule, à la fréquence 1, pour une graine donnée : dans [-1, 1].
  static double gradient(int graine, double x, double y);

 private:
  int _graine;
  double _frequence;
  int _octaves;
  double _lacunarite = 2.0;
  double _gain = 0.5;
};

}  // namespace moteur
