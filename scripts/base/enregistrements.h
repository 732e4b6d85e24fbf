#pragma once
// Les enregistrements de la sauvegarde décrits une seule fois. Chaque type donne la liste de ses champs
// dans une fonction `champs(v, r)`, où `r` est l'enregistrement (const pour l'écrire) et `v` un visiteur :
// `Ecriture` en fait l'objet JSON, `Lecture` le relit. Un champ de la liste est donc toujours écrit et
// toujours relu ; ce que la lecture doit de plus (bornes, remarques, renumérotation) reste à son lecteur.
//
// Chaque champ : v("clé", r.membre, Regle{...}). La règle donne le défaut d'une valeur absente ou
// illisible et les bornes de sa lecture ; l'écriture n'en retient que « omis_si_vide ».
//
// L'instantané de la base a lui aussi sa liste, celle de ses clés de haut niveau (Campagne::_cles_instantane) :
// une clé s'y lit par la règle de son champ ou par son propre lecteur (`lu_par`), et s'écrit comme un champ ou
// par sa propre fonction (`ecrit_par`) ; la règle dit à quelle étape de la lecture elle se lit.
#include <climits>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "scripts/base/campagne.h"

namespace jeu::enregistrement {

// Les étapes de la lecture d'un instantané de la base (un enregistrement se lit d'une traite, à l'étape « base ») :
// l'en-tête avant les migrations des anciennes versions, le corps de la base, les moissons (depuis la
// version 3 ; avant, la base reçoit les moissonneuses de départ) ; « a_part » : lue hors de la liste (l'horodatage,
// dont le chargement tire l'absence).
enum class Etape : int { entete, base, moissons, a_part };

struct Regle {
  double defaut = 0.0;                            // nombre ou booléen absent ou illisible
  double plancher = -std::numeric_limits<double>::infinity();  // réel lu ramené dans [plancher, plafond]
  double plafond = std::numeric_limits<double>::infinity();
  std::string_view texte = "";                    // texte absent ou illisible
  std::int64_t bas = INT_MIN, haut = INT_MAX;     // entier lu ramené dans [bas, haut]
  std::size_t max = SIZE_MAX;                     // octets d'un texte, entrées d'une liste ou d'une table
  bool ressources = false;                        // table : les seules ressources de la base
  bool garder_illisibles = false;                 // table d'enregistrements : une valeur qui n'est pas un
                                                  // objet se lit comme un enregistrement par défaut
  bool omis_si_vide = false;                      // écriture : un texte vide ou un faux ne s'écrit pas
  Etape etape = Etape::base;                      // lecture : l'étape où le champ se lit
};

// Une clé lue par son propre lecteur, `lire(campagne, valeur)` (valeur nulle quand la clé manque), qui fait
// ses bornes et ses remarques.
template <class C, class F>
struct LuPar {
  C& campagne;
  F lire;
};
template <class C, class F>
LuPar<C, F> lu_par(C& c, F f) {
  return {c, f};
}

// Une clé écrite par sa propre fonction, `ecrire(campagne)`, qui rend sa valeur JSON.
template <class C, class F>
struct EcritPar {
  C& campagne;
  F ecrire;
};
template <class C, class F>
EcritPar<C, F> ecrit_par(C& c, F f) {
  return {c, f};
}

// Le type est-il celui de l'enregistrement, const ou non (pour choisir la liste de champs) ?
template <class R, class T>
concept Meme = std::same_as<std::remove_const_t<R>, T>;

// Un type qui a sa liste de champs.
template <class T>
concept AChamps = requires(T& r, int& v) { champs(v, r); };

}  // namespace jeu::enregistrement

// --- Les listes de champs (dans l'espace des types, pour que l'appel les trouve) ---

namespace jeu {

using enregistrement::Meme;

template <class V, Meme<OrdreChantier> R>
void champs(V& v, R& r) {
  v("batiment", r.batiment);
  v("niveau", r.niveau, {.bas = 1, .haut = Campagne::NIVEAU_MAX});
  v("t", r.t);
  v("total", r.total);
}

template <class V, Meme<OrdreAtelier> R>
void champs(V& v, R& r) {
  v("genre", r.genre, {.max = Campagne::TEXTE_MAX});
  v("type", r.type);
  v("id", r.id, {.bas = 0, .haut = Campagne::ID_MAX});
  v("t", r.t);
  v("total", r.total);
}

template <class V, Meme<OrdreRecherche> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("t", r.t);
  v("total", r.total);
}

template <class V, Meme<OrdreProspection> R>
void champs(V& v, R& r) {
  v("t", r.t);
  v("total", r.total, {.defaut = Campagne::PROSPECTION_TEMPS});
}

template <class V, Meme<Abandon> R>
void champs(V& v, R& r) {
  v("x", r.x);
  v("z", r.z);
  v("pv", r.pv, {.defaut = 1.0});
  v("jusqu", r.jusqu);
  v("carte", r.carte, {.texte = Campagne::CARTE, .max = Campagne::TEXTE_MAX});
}

// L'id est lu entier sur 64 bits par son lecteur, qui le borne et renumérote les doublons.
template <class V, Meme<FicheUnite> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("type", r.type);
  v("xp", r.xp);
  v("etat", r.etat, {.texte = "pret", .max = Campagne::TEXTE_MAX});
  v("abandon", r.abandon);
}

// Dans l'ordre de lecture : les remarques des textes coupés viennent après celles de l'étape.
template <class V, Meme<Moissonneuse> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("type", r.type);
  v("pos", r.pos);
  v("chemin", r.chemin, {.max = Campagne::CHEMIN_MOISS_MAX});
  v("i", r.i, {.bas = 0, .haut = Campagne::ID_MAX});
  v("voyages", r.voyages, {.bas = 0, .haut = Campagne::ID_MAX});
  v("charge", r.charge);
  v("t", r.t);
  v("champ", r.champ, {.max = Campagne::TEXTE_MAX});
  v("choix", r.choix, {.max = Campagne::TEXTE_MAX});
  v("msg", r.msg, {.max = Campagne::TEXTE_MAX});
  v("etat", r.etat, {.texte = "aller", .max = Campagne::TEXTE_MAX});
}

template <class V, Meme<SortUnite> R>
void champs(V& v, R& r) {
  v("sort", r.sort, {.max = Campagne::TEXTE_MAX, .omis_si_vide = true});
  v("xp", r.xp);
  v("vivant", r.vivant);
  v("x", r.x);
  v("z", r.z);
  v("pv", r.pv);
  v("jusqu", r.jusqu);
}

template <class V, Meme<InfoEpave> R>
void champs(V& v, R& r) {
  v("xp_apres", r.xp_apres);
  v("xp_avant", r.xp_avant);
}

// Une expédition inactive s'écrit {} et se relit sans ses autres champs (voir vers_json, expedition_lue).
template <class V, Meme<Expedition> R>
void champs(V& v, R& r) {
  constexpr std::size_t M = Campagne::EXPEDITION_MAX;
  v("active", r.active);
  v("carte", r.carte, {.texte = Campagne::CARTE, .max = Campagne::TEXTE_MAX});
  v("civils_blesses", r.civils_blesses);
  v("civils_tues", r.civils_tues);
  v("debut", r.debut);
  v("en_route", r.en_route, {.max = M});  // en tout, pas plus d'unités que la borne
  v("epaves_arrivees", r.epaves_arrivees, {.max = M});
  v("epaves_info", r.epaves_info, {.max = M, .garder_illisibles = true});
  v("fournitures_depart", r.fournitures_depart);
  v("fournitures_envoyees", r.fournitures_envoyees);
  v("grace_depuis", r.grace_depuis);
  v("hommes_depart", r.hommes_depart);
  v("ids", r.ids, {.max = M});
  v("perdus_en_route", r.perdus_en_route, {.max = M});
  v("pousses", r.pousses, {.max = M});
  v("primes", r.primes);
  v("rapporte", r.rapporte);
  v("rapporte_detail", r.rapporte_detail, {.ressources = true});
  v("rations_depart", r.rations_depart);
  v("rations_envoyees", r.rations_envoyees);
  v("recuperables", r.recuperables, {.max = M});
  v("renforts", r.renforts, {.max = M});
  v("sur_carte", r.sur_carte, {.max = M});
  v("xp_depart", r.xp_depart, {.max = M});
}

template <class V, Meme<LigneBilan> R>
void champs(V& v, R& r) {
  v("etat", r.etat, {.max = Campagne::TEXTE_MAX});
  v("id", r.id);
  v("niveau_apres", r.niveau_apres, {.defaut = 1});
  v("niveau_avant", r.niveau_avant, {.defaut = 1});
  v("nom", r.nom, {.max = Campagne::TEXTE_MAX});
  v("type", r.type, {.max = Campagne::TEXTE_MAX});
  v("xp_apres", r.xp_apres);
  v("xp_avant", r.xp_avant);
}

// Un bilan vide (sans résultat) s'écrit {} et se relit sans ses autres champs (voir vers_json, bilan_lu).
template <class V, Meme<Bilan> R>
void champs(V& v, R& r) {
  v("abandonnees", r.abandonnees);
  v("duree", r.duree);
  v("emplacement_perdu", r.emplacement_perdu, {.max = Campagne::TEXTE_MAX});
  v("en_attente", r.en_attente);
  v("epaves", r.epaves);
  v("fournitures", r.fournitures);
  v("hommes_perdus", r.hommes_perdus);
  v("perdues", r.perdues);
  v("pertes", r.pertes);
  v("raison", r.raison, {.max = Campagne::LIGNE_JOURNAL_MAX});
  v("rapporte", r.rapporte);
  v("rapporte_detail", r.rapporte_detail, {.ressources = true});
  v("rations", r.rations);
  v("recup", r.recup);
  v("renforts", r.renforts);
  v("resultat", r.resultat, {.max = Campagne::TEXTE_MAX});
  v("unites", r.unites, {.max = Campagne::EXPEDITION_MAX});
  v("vu", r.vu, {.omis_si_vide = true});
}

}  // namespace jeu

namespace jeu::enregistrement {

// --- Écriture ---

class Ecriture {
 public:
  explicit Ecriture(Json& objet) : _o(objet) {}

  template <class T>
  void operator()(const char* cle, const T& valeur, const Regle& regle = {}) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
      if (regle.omis_si_vide && valeur == T{}) return;
    }
    if constexpr (requires { valeur.has_value(); }) {
      if (!valeur) return;
      _o[cle] = json(*valeur);
    } else {
      _o[cle] = json(valeur);
    }
  }

  // Une clé lue par son propre lecteur s'écrit comme un champ.
  template <class T, class C, class F>
  void operator()(const char* cle, const T& valeur, const LuPar<C, F>&, const Regle& regle = {}) {
    (*this)(cle, valeur, regle);
  }

  // Une clé écrite par sa propre fonction.
  template <class C, class E, class F>
  void operator()(const char* cle, const EcritPar<C, E>& e, const LuPar<C, F>&, const Regle& = {}) {
    _o[cle] = std::invoke(e.ecrire, e.campagne);
  }

  // L'objet JSON d'un enregistrement, champ par champ.
  template <AChamps T>
  static Json objet(const T& r) {
    Json o = Json::object();
    Ecriture e(o);
    champs(e, r);
    return o;
  }

 private:
  template <class T>
  static Json json(const T& v) {
    if constexpr (AChamps<T>) {
      return objet(v);
    } else if constexpr (std::is_same_v<T, Point>) {
      return Json::array({v.x, v.y});
    } else if constexpr (requires { v.begin()->first; }) {
      Json o = Json::object();
      for (const auto& [k, x] : v) o[k] = json(x);
      return o;
    } else if constexpr (requires { v.begin(); } && !std::is_same_v<T, std::string>) {
      Json a = Json::array();
      for (const auto& x : v) a.push_back(json(x));
      return a;
    } else {
      return Json(v);
    }
  }

  Json& _o;
};

// --- Lecture ---

// Ce que la lecture fait d'un texte trop long : le texte entier et sa borne ; elle le coupe elle-même.
using SurTexteCoupe = std::function<void(const std::string& texte, std::size_t max)>;

class Lecture {
 public:
  // `coupes` compte les entrées oubliées au-delà des bornes et, sans `sur_coupe`, les textes coupés.
  Lecture(const Json& objet, std::size_t& coupes, SurTexteCoupe sur_coupe = {})
      : _o(objet), _coupes(coupes), _sur_coupe(std::move(sur_coupe)) {}

  template <class T>
  void operator()(const char* cle, T& valeur, const Regle& regle = {}) {
    if (regle.etape == _etape) lire(valeur_de(cle), valeur, regle);
  }

  // Une clé lue par son propre lecteur, à son étape.
  template <class T, class C, class F>
  void operator()(const char* cle, T&, const LuPar<C, F>& l, const Regle& regle = {}) {
    if (regle.etape == _etape) std::invoke(l.lire, l.campagne, valeur_de(cle));
  }
  template <class C, class E, class F>
  void operator()(const char* cle, const EcritPar<C, E>&, const LuPar<C, F>& l, const Regle& regle = {}) {
    if (regle.etape == _etape) std::invoke(l.lire, l.campagne, valeur_de(cle));
  }

  // Ne lit que les champs d'une étape (un instantané de la base se lit en plusieurs temps).
  Lecture& a_l_etape(Etape e) {
    _etape = e;
    return *this;
  }

  // Relit un enregistrement depuis un objet JSON (les champs absents gardent leur valeur).
  template <AChamps T>
  void enregistrement(T& r) {
    champs(*this, r);
  }

  // La valeur d'une clé de l'objet lu (nulle si l'objet n'en est pas un ou qu'elle manque).
  const Json& valeur_de(const char* cle) const;

  // Un texte coupé à `max` octets, sans couper un caractère.
  static std::string couper(std::string t, std::size_t max);

  // Les textes se lisent entiers, sans leur borne (pour des sorts venus de la bataille, pas d'un fichier).
  void sans_bornes_de_texte() { _bornes_texte = false; }

 private:
  void lire(const Json& j, double& v, const Regle& r);
  void lire(const Json& j, int& v, const Regle& r);
  void lire(const Json& j, bool& v, const Regle& r);
  void lire(const Json& j, std::string& v, const Regle& r);
  void lire(const Json& j, std::optional<double>& v, const Regle& r);
  void lire(const Json& j, std::optional<int>& v, const Regle& r);
  void lire(const Json& j, std::optional<bool>& v, const Regle& r);
  void lire(const Json& j, std::vector<int>& v, const Regle& r);
  void lire(const Json& j, Stock& v, const Regle& r);
  void lire(const Json& j, std::map<std::string, std::vector<int>>& v, const Regle& r);
  void lire(const Json& j, Point& v, const Regle& r);
  void lire(const Json& j, std::vector<Point>& v, const Regle& r);

  // Un enregistrement facultatif : présent si la valeur est un objet.
  template <AChamps T>
  void lire(const Json& j, std::optional<T>& v, const Regle&) {
    v.reset();
    if (!j.is_object()) return;
    T r{};
    sous(j).enregistrement(r);
    v = std::move(r);
  }

  // Une liste d'enregistrements : les objets seulement, au plus `max`.
  template <AChamps T>
  void lire(const Json& j, std::vector<T>& v, const Regle& r) {
    v.clear();
    if (!j.is_array()) return;
    for (std::size_t k = 0; k < j.size(); ++k) {
      if (v.size() >= r.max) {
        _coupes += j.size() - k;
        break;
      }
      if (!j[k].is_object()) continue;
      T e{};
      sous(j[k]).enregistrement(e);
      v.push_back(std::move(e));
    }
  }

  // Une table d'enregistrements par clé : au plus `max` entrées, les clés trop longues oubliées.
  template <AChamps T>
  void lire(const Json& j, std::map<std::string, T>& v, const Regle& r) {
    v.clear();
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!cle_retenue(v.size(), it.key(), r)) continue;
      if (!it.value().is_object() && !r.garder_illisibles) continue;
      T e{};
      sous(it.value()).enregistrement(e);
      v[it.key()] = std::move(e);
    }
  }

  bool cle_retenue(std::size_t retenues, const std::string& cle, const Regle& r);
  // La lecture d'un enregistrement imbriqué, aux mêmes comptes et aux mêmes bornes.
  Lecture sous(const Json& j) const {
    Lecture l(j, _coupes, _sur_coupe);
    l._bornes_texte = _bornes_texte;
    return l;
  }

  const Json& _o;
  std::size_t& _coupes;
  SurTexteCoupe _sur_coupe;
  bool _bornes_texte = true;
  Etape _etape = Etape::base;
};

// Lit un enregistrement depuis un objet JSON.
template <AChamps T>
T lu(const Json& j, std::size_t& coupes, SurTexteCoupe sur_coupe = {}) {
  T r{};
  Lecture(j, coupes, std::move(sur_coupe)).enregistrement(r);
  return r;
}

}  // namespace jeu::enregistrement

template <class T>
T jeu::Campagne::_lu(const Json& e, std::vector<std::pair<std::string, std::size_t>>* differes) {
  std::size_t coupes = 0;  // ces enregistrements n'ont pas de liste bornée
  return enregistrement::lu<T>(e, coupes, [&](const std::string& t, std::size_t max) {
    if (differes) differes->emplace_back(t, max);
    else _texte_borne(t, max);
  });
}
