#pragma once
// Le registre de l'expédition : la seule porte par laquelle la bataille change la base arrière. Payer,
// prendre, pousser et rendre des remplacements, tirer fournitures et rations, manger sur la carte,
// rapporter ressources et épaves, toucher une prime, subir la pénalité des civils, améliorer la base
// déployable, garder les sorts des unités et la grâce, clore. `Campagne` le tient ; un essai peut en
// brancher un autre (Principal::regler_registre) qui note chaque écriture avant de la passer.
// La bataille lit la base par `Campagne` ; elle ne l'écrit que par ici. Dans commun/ : la bataille et la
// base arrière l'incluent l'une et l'autre, quel que soit leur rang.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/base/objet.h"

namespace jeu {

using Quantites = std::vector<std::pair<std::string, double>>;
using Stock = std::map<std::string, double>;
struct FicheUnite;
struct SortUnite;
struct Bilan;
using SortsCarte = std::map<std::string, SortUnite>;

class RegistreExpedition {
 public:
  virtual ~RegistreExpedition() = default;

  // Paiements et ravitaillement tirés de la base.
  virtual void payer(const Quantites& cout) = 0;
  virtual double prelever_fournitures(double q) = 0;
  virtual double prelever_rations(double q) = 0;
  virtual void rations_mangees(double q) = 0;
  // Remplacements : pris dans la réserve, poussés depuis la base, arrivés ou perdus en route.
  virtual int prendre_remplacement(const std::string& type) = 0;
  virtual std::string pousser_renfort(int id) = 0;
  virtual FicheUnite remplacement_arrive(const std::string& type) = 0;
  virtual void remplacement_perdu(const std::string& type, bool annule) = 0;
  // Retours par la MSR : ressources (rend ce qui est entré) et épaves.
  virtual Stock ressources_rapportees(double q, const Stock& detail) = 0;
  virtual bool epave_arrivee(int id, double xp_gagnee) = 0;
  virtual Stock prime_objectif(const std::string& objectif) = 0;
  // Réputation auprès des civils (rend ce qui est confisqué à la base).
  virtual Stock penalite_civils(int tues, int blesses) = 0;
  // La base déployable passe au niveau donné ; la ligne le dit au journal de la base, qui est sauvée.
  virtual void base_deployable_amelioree(int niveau, const std::string& ligne) = 0;
  // L'enregistrement de l'expédition : sorts des unités sur la carte, grâce de l'absence, clôture.
  virtual void garder_sur_carte(const SortsCarte& sorts) = 0;
  virtual void regler_grace(std::optional<double> depuis) = 0;
  virtual Bilan fin_expedition(const std::string& resultat, const std::string& raison, const SortsCarte& sorts) = 0;
};

// Un registre tenu par un objet qui peut disparaître : il se lit nul une fois son porteur détruit.
class LienRegistre {
 public:
  LienRegistre() = default;
  template <class T>
  LienRegistre(T* porteur) : _porteur(static_cast<moteur::Objet*>(porteur)), _registre(porteur) {}
  RegistreExpedition* get() const { return _porteur.valide() ? _registre : nullptr; }
  explicit operator bool() const { return get() != nullptr; }

 private:
  moteur::Lien<moteur::Objet> _porteur;
  RegistreExpedition* _registre = nullptr;
};

}  // namespace jeu
